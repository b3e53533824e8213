// The library read through the index beside it (library.index.json), over the files of the
// fixture bundle, with the app's behaviour classes registered.
//
// An input that is a library gets its index made as the content builder makes it. Read by that
// index, the library is the one read whole: accepted whole, it is accepted, holds the same
// symbols, and builds, plays and draws; refused whole, every fault it meets, at start or where a
// symbol is read or made, is the loader's one line. Any other input is taken as an index of the
// fixture's own library, with its length and hash made to fit: it is passed over or taken, and
// what it leads to is again at most the loader's one line.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "fuzz/LibraryFixture.h"
#include "runtime/ByteSource.h"
#include "runtime/Library.h"
#include "tests/support/LibraryIndex.h"

namespace {

using lectern::fuzz::require;
using lectern::fuzz::requireOneLine;
using nlohmann::json;

using lectern::fuzz::appRegistry;
using lectern::fuzz::fixtureFiles;

// The fixture's files with its library and index replaced.
class LibraryOverBundle : public rt::ByteSource {
  public:
    LibraryOverBundle(std::string library, std::string index)
        : _library(std::move(library)), _index(std::move(index)) {}

    const std::string& where() const override { return fixtureFiles()->where(); }
    std::optional<std::string> read(const std::string& name) const override {
        if (name == "library.json") return _library;
        if (name == rt::kLibraryIndexFile) return _index;
        return fixtureFiles()->read(name);
    }
    bool contains(const std::string& name) const override { return fixtureFiles()->contains(name); }
    bool refuses(const std::string& name) const override { return fixtureFiles()->refuses(name); }
    std::string filePath(const std::string& name) const override {
        return name == "library.json" || name == rt::kLibraryIndexFile
                   ? std::string()
                   : fixtureFiles()->filePath(name);
    }

  private:
    std::string _library, _index;
};

void requireLoaderLine(const rt::BundleError& e) {
    requireOneLine(e.what(), "lectern: " + fixtureFiles()->describe("library.json") + ": ");
}

// Every symbol read, then the root made and played for a second of frames, and drawn: on a
// library without the app's classes, which need a whole app.
void readAndPlay(const rt::Library& lib) {
    lib.symbols();
    lectern::fuzz::playRoot(lib, [](const std::string&) {});
}

std::shared_ptr<rt::Library> loadOver(const std::string& library, const std::string& index,
                                      const rt::Registry* registry) {
    return rt::Library::load(std::make_shared<LibraryOverBundle>(library, index), registry);
}

void asLibrary(const json& doc) {
    const auto [text, index] = lectern::testing::indexedLibrary(doc);
    std::shared_ptr<rt::Library> whole;
    try {
        whole = rt::Library::parse(text, fixtureFiles(), &appRegistry());
    } catch (const rt::BundleError&) {
    }
    std::shared_ptr<rt::Library> byIndex;
    try {
        byIndex = loadOver(text, index, &appRegistry());
        require(byIndex->readByIndex(), "the index the builder would write was passed over");
        byIndex->symbols();
    } catch (const rt::BundleError& e) {
        require(!whole, std::string("accepted whole, refused by the index: ") + e.what());
        requireLoaderLine(e);
        return;
    }
    if (whole) {
        require(byIndex->symbols().size() == whole->symbols().size(),
                "the index holds other symbols than the library");
        for (const auto& [name, def] : whole->symbols()) {
            const rt::SymbolDef* read = byIndex->symbol(name);
            require(read && read->kind == def.kind && read->children.size() == def.children.size(),
                    "a symbol read by the index differs from the one read whole: " + name);
        }
    }
    // The plain library makes and plays the timelines, the index's own guard against symbols
    // that place themselves included.
    try {
        readAndPlay(*loadOver(text, index, nullptr));
    } catch (const rt::BundleError& e) {
        require(!whole, std::string("accepted whole, refused in the making: ") + e.what());
        requireLoaderLine(e);
    }
}

void asIndex(const std::string& input) {
    static const std::string library = *fixtureFiles()->read("library.json");
    std::string index = input;
    json doc = json::parse(input, nullptr, false);
    if (doc.is_object()) {
        doc["bytes"] = library.size();
        doc["hash"] = rt::libraryTextHash(library);
        index = doc.dump();
    }
    try {
        readAndPlay(*loadOver(library, index, nullptr));
    } catch (const rt::BundleError& e) {
        requireLoaderLine(e);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lectern::fuzz::installFixtureFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = lectern::fuzz::text(data, size);
    json doc = json::parse(input, nullptr, false);
    if (doc.is_object() && doc.contains("symbols") && doc["symbols"].is_object())
        asLibrary(doc);
    else
        asIndex(input);
    return 0;
}
