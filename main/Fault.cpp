/*
 * Turns an exception into one line of text and an exit code, so that a failure ends in a single
 * readable message.
 */
#include "main/Fault.h"

#include <ostream>

namespace lectern {

std::string faultLine(const std::string& context, const std::exception& e) {
    std::string text = e.what();
    if (text.rfind("lectern: ", 0) != 0) text = "lectern: " + context + text;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

int guarded(const std::string& context, const std::function<int()>& body, std::ostream& err) {
    try {
        return body();
    } catch (const std::exception& e) {
        err << faultLine(context, e) << '\n';
    } catch (...) {
        err << "lectern: " << context << "a fault that names nothing\n";
    }
    // Reached only after a catch; a body that returns, even with a non-zero code, writes nothing.
    err.flush();
    return 1;
}

}  // namespace lectern
