// The bundle's library.json, read with the app's behaviour classes registered, over the files of
// the fixture bundle (its fonts, recording and picture). A library is either refused with the
// loader's one line or accepted; one that is accepted builds every symbol, plays its root for a
// second of frames and draws, without a fault.
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "fuzz/LibraryFixture.h"
#include "runtime/ByteSource.h"
#include "runtime/Clip.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/Renderer.h"

namespace {

using lectern::fuzz::require;

using lectern::fuzz::appRegistry;
using lectern::fuzz::fixtureFiles;

// The app's classes run app code that needs a whole app; the plain library plays the timelines.
void playPlain(const std::string& json) {
    auto plain = rt::Library::parse(json, fixtureFiles(), nullptr);
    for (const auto& [name, def] : plain->symbols())
        require(plain->instantiate(name) != nullptr, "an accepted symbol makes nothing: " + name);
    const bool made = lectern::fuzz::playRoot(*plain, [&plain](const std::string& id) {
        require(plain->sounds().count(id) == 1, "a frame plays an unknown recording: " + id);
    });
    require(made, "the accepted root makes no clip");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lectern::fuzz::installFixtureFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string json = lectern::fuzz::text(data, size);
    try {
        rt::Library::parse(json, fixtureFiles(), &appRegistry());
    } catch (const rt::BundleError& e) {
        lectern::fuzz::requireOneLine(e.what(), "lectern: library.json: ");
        return 0;
    }
    // The classes only add checks: what passes with them passes without.
    try {
        playPlain(json);
    } catch (const rt::BundleError& e) {
        require(false,
                std::string("accepted with the app's classes, refused without: ") + e.what());
    }
    return 0;
}
