// The library read through the index the content builder writes beside it: each symbol checked
// as it is read, and an index that does not fit passed over. The primer's own library read both
// ways is in tests/content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/Library.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/LibraryIndex.h"

namespace fs = std::filesystem;
using lectern::testing::indexedLibrary;
using lectern::testing::writeFile;
using nlohmann::json;

namespace {

// A bundle folder of its own holding one library.json and, when given, an index.
struct Bundle {
    fs::path dir;
    Bundle(const std::string& text, const std::string& index) {
        static int serial = 0;
        dir = fs::temp_directory_path() /
              ("library_index_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile((dir / "library.json").string(), text);
        if (!index.empty()) writeFile((dir / rt::kLibraryIndexFile).string(), index);
    }
    ~Bundle() { fs::remove_all(dir); }
    std::shared_ptr<rt::Library> load(const rt::Registry* registry = nullptr) const {
        return rt::Library::load(dir.string(), registry);
    }
};

// The one line a BundleError of `run` says, or "" when it throws none.
template <typename F>
std::string faultOf(F run) {
    try {
        run();
    } catch (const rt::BundleError& e) {
        return e.what();
    }
    return "";
}

const json kLibrary = json::parse(R"({"format": 1, "root": "Root",
    "fonts": [], "sounds": {}, "symbols": {
      "Root": {"kind": "clip", "frames": 2, "children": [{"name": "s", "symbol": "S"}]},
      "S": {"kind": "shape"},
      "T": {"kind": "text", "text": "hi", "font": "Nope"}}})");

}  // namespace

// Each symbol read later gets the checks a whole read gives it at start, with the same one line;
// a refused symbol stays out of the library and the others still read.
TEST(LibraryIndex, ASymbolReadLaterIsCheckedAsAtStart) {
    struct Case {
        const char* symbol;
        const char* message;
    } cases[] = {
        {R"({"kind": "clip", "children": [{"name": "a", "symbol": "Nope"}]})",
         "symbol Late: child a places unknown symbol 'Nope'"},
        {R"({"kind": "clip", "frames": 2, "labels": {"x": 3}})",
         "symbol Late: label 'x' on frame 3 outside frames 1..2"},
        {R"({"kind": "clip", "sounds": [{"frame": 1, "sound": "x"}]})",
         "symbol Late: sound 'x' on frame 1 has no recording"},
        {R"({"kind": "clip", "class": "Ghost"})", "symbol Late: class 'Ghost' has no behaviour"},
        {R"({"kind": "text", "color": "red"})", "symbol Late: bad colour 'red'"},
        {R"({"kind": "text", "font": "Nope"})", "symbol Late: font 'Nope' is not in the bundle"},
        {R"({"kind": "blob"})", "symbol Late: unknown kind 'blob'"},
    };
    for (const auto& c : cases) {
        json lib = kLibrary;
        lib["symbols"].erase("T");
        lib["symbols"]["Late"] = json::parse(c.symbol);
        auto [text, index] = indexedLibrary(lib);
        Bundle bundle(text, index);
        rt::Registry registry;
        std::shared_ptr<rt::Library> read;
        ASSERT_EQ(faultOf([&] { read = bundle.load(&registry); }), "") << c.symbol;
        ASSERT_TRUE(read->readByIndex());
        std::string fault = faultOf([&] { read->symbol("Late"); });
        EXPECT_EQ(fault.rfind("lectern: ", 0), 0u) << fault;
        EXPECT_NE(fault.find(c.message), std::string::npos) << fault;
        EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
        EXPECT_EQ(read->symbol("Late"), nullptr);
        EXPECT_NE(read->symbol("S"), nullptr);
    }
}

// An index that is not this very library's (the library edited since the build, an index of
// another text, a damaged one) is passed over: the library is read and checked whole, so the
// fault in T, which is never placed, stops the start.
TEST(LibraryIndex, AnIndexThatDoesNotFitIsPassedOverAndTheWholeLibraryChecked) {
    json other = kLibrary;
    other["symbols"]["T"]["font"] = "Nopf";  // as long as the faulty one
    const auto [text, index] = indexedLibrary(kLibrary);
    const auto [otherText, otherIndex] = indexedLibrary(other);
    ASSERT_EQ(text.size(), otherText.size());
    json unsorted = json::parse(index);
    std::swap(unsorted["names"][0], unsorted["names"][1]);
    json outside = json::parse(index);
    outside["spans"][0] = text.size();
    const std::pair<std::string, std::string> cases[] = {
        {text, otherIndex},  // same length, another text
        {text + " ", index},    {text, "{not json"},        {text, unsorted.dump()},
        {text, outside.dump()}, {text, R"({"format": 2})"},
    };
    for (const auto& [library, idx] : cases) {
        Bundle bundle(library, idx);
        std::string fault = faultOf([&] { bundle.load(); });
        EXPECT_NE(fault.find("symbol T: font 'Nope' is not in the bundle"), std::string::npos)
            << idx << " -> " << fault;
    }
    // The index of this very text is taken, and T is refused only when it is asked for.
    Bundle fits(text, index);
    auto read = fits.load();
    EXPECT_TRUE(read->readByIndex());
    EXPECT_NE(faultOf([&] { read->symbol("T"); }).find("symbol T: font 'Nope'"), std::string::npos);
    EXPECT_EQ(rt::libraryTextHash(text), json::parse(index)["hash"]);
}

// The whole check refuses a symbol that places itself; read by the index, such a library is
// stopped where the making would go on for ever, with one line instead of the stack.
TEST(LibraryIndex, ASymbolThatPlacesItselfStopsWithOneLineNotTheStack) {
    const char* loops[] = {
        R"({"kind": "clip", "children": [{"name": "again", "symbol": "Loop"}]})",
        R"({"kind": "clip", "children": [{"symbol": "Via"}]})",
        R"({"kind": "button", "up": [{"symbol": "Loop"}]})",
    };
    for (const char* loop : loops) {
        json lib = kLibrary;
        lib["symbols"].erase("T");
        lib["symbols"]["Root"]["children"].push_back({{"name", "loop"}, {"symbol", "Loop"}});
        lib["symbols"]["Loop"] = json::parse(loop);
        lib["symbols"]["Via"] = {{"kind", "button"}, {"up", {{{"symbol", "Loop"}}}}};
        const auto written = indexedLibrary(lib);
        const std::string& text = written.first;
        Bundle bundle(text, written.second);
        auto read = bundle.load();
        std::string fault = faultOf([&] {
            auto root = read->instantiateClip("Root");
            root->enterFirstFrame();
        });
        EXPECT_NE(fault.find("places itself"), std::string::npos) << loop << " -> " << fault;
        EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
        // Read whole, the same library is refused at start.
        EXPECT_NE(faultOf([&] {
                      rt::Library::parse(text, bundle.dir.string(), nullptr);
                  }).find("places itself"),
                  std::string::npos);
    }
}
