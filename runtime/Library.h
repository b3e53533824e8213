#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/BundleError.h"
#include "runtime/ByteSource.h"
#include "runtime/Clip.h"
#include "runtime/JsonTree.h"
#include "runtime/JsonValue.h"
#include "runtime/Registry.h"
#include "runtime/Symbols.h"

namespace rt {

class Button;
namespace render {
class RenderContext;
}

// `file` is a name inside the bundle (ByteSource), as library.json gives it.
struct FontFile {
    std::string family;
    std::string file;
};

struct SoundFile {
    std::string file;
    double ms = 0;
};

struct ImageFile {
    std::string file;
    double width = 0, height = 0;
};

// The index the content builder writes beside library.json: where each symbol's text lies in
// it, for the library it was made from (its length and libraryTextHash).
inline constexpr const char* kLibraryIndexFile = "library.index.json";
// The index's "hash" of a library text: 16 lower-case hex digits.
std::string libraryTextHash(std::string_view text);

// The symbol library of a bundle: parsed, validated, and able to make instances by name.
//
// A bundle whose index fits its library.json exactly is read by the index: everything but the
// symbols is read and checked at once, and each symbol when it is first asked for (its fields,
// its classes, recordings, fonts and images, and that what it places is in the library), so
// that the start does not grow with the book. The content builder checked the whole library
// when it wrote the index. Without an index, or with one that does not fit, the library is
// read and checked whole, cycles among its symbols included. Either way a fault is a
// BundleError of one line: at start, or for a symbol read later, where it is first made.
// Not for use from two threads at once.
class Library {
  public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Reads library.json of the bundle; throws BundleError with one line on any fault. Without
    // `byIndex` the library is read and checked whole, whatever index lies beside it.
    static std::shared_ptr<Library> load(std::shared_ptr<const ByteSource> bundle,
                                         const Registry* registry, bool byIndex = true);
    // Same, for the bundle folder or archive at `path`.
    static std::shared_ptr<Library> load(const std::string& path, const Registry* registry,
                                         bool byIndex = true);
    // Parses library text (for fixtures); the files it names are read from `bundle`, and
    // `fileName` names the text in messages.
    static std::shared_ptr<Library> parse(const std::string& json,
                                          std::shared_ptr<const ByteSource> bundle,
                                          const Registry* registry,
                                          const std::string& fileName = "library.json",
                                          bool checkFiles = true);
    // Same, with the files in the folder `dir`.
    static std::shared_ptr<Library> parse(const std::string& json, const std::string& dir,
                                          const Registry* registry,
                                          const std::string& fileName = "library.json",
                                          bool checkFiles = true);

    // The fonts and caches the text fields and bitmaps it makes are measured and drawn with
    // until they are placed on a stage: a context of its own, unless one is given (a runner
    // gives its app's, which it also gives its stage).
    render::RenderContext& renderContext() const { return *_render; }
    const std::shared_ptr<render::RenderContext>& renderContextPtr() const { return _render; }
    void setRenderContext(std::shared_ptr<render::RenderContext> context);

    // Where the bundle's files are read from.
    const ByteSource& bundle() const { return *_bundle; }
    std::shared_ptr<const ByteSource> bundlePtr() const { return _bundle; }
    const std::string& rootSymbol() const { return _root; }
    double stageWidth() const { return _stageW; }
    double stageHeight() const { return _stageH; }
    double fps() const { return _fps; }
    Color background() const { return _background; }
    const std::vector<FontFile>& fonts() const { return _fonts; }
    const std::map<std::string, SoundFile>& sounds() const { return _sounds; }
    const std::map<std::string, ImageFile>& images() const { return _images; }
    // Reads the symbol first, if it has not been read yet; null when there is none.
    const SymbolDef* symbol(const std::string& name) const;
    // Every symbol, the unread ones read first.
    const std::map<std::string, SymbolDef>& symbols() const;
    // library.json as its messages name it.
    const std::string& fileName() const { return _fileName; }
    // Whether the library was read through its index, and how many symbols have been read.
    bool readByIndex() const { return _indexed; }
    size_t symbolsRead() const { return _symbols.size(); }

    // A new instance of a symbol, null when there is no such symbol. Clips are bound but have
    // not entered a frame yet: the caller places them, then calls enterFirstFrame().
    std::shared_ptr<Node> instantiate(const std::string& name) const;
    // Same, for clips: the behaviour class instance, or a plain clip.
    std::shared_ptr<Clip> instantiateClip(const std::string& name) const;
    // The recordings that `node` and what it holds now may start: those on the frames of each
    // clip in it and those their code names (Clip::addRecordings). Each once, in tree order.
    std::vector<std::string> recordingsUnder(const Node& node) const;
    // A placed child of a timeline with its placement's properties applied.
    std::shared_ptr<Node> instantiate(const Placement& p) const;

  private:
    static constexpr size_t kNoEntry = static_cast<size_t>(-1);
    using Edges = std::unordered_map<const SymbolDef*, std::vector<const SymbolDef*>>;
    // Null when the index does not fit `text`; `text` is then left as it was.
    static std::shared_ptr<Library> readIndexed(std::string& text, const std::string& indexText,
                                                const std::shared_ptr<const ByteSource>& bundle,
                                                const Registry* registry,
                                                const std::string& fileName);
    // The index's fields when it fits `text`, else none.
    struct IndexFit {
        size_t begin = 0;  // where the symbols' object starts in the text
        const JsonValue* names = nullptr;
        const JsonValue* spans = nullptr;
    };
    static std::optional<IndexFit> indexFits(const JsonValue& index, const std::string& text);
    void readHead(const JsonValue& j, const std::string& fileName);
    void validate(bool checkFiles);
    void checkFiles() const;
    // A symbol that places itself, directly or through others, would never finish building.
    void checkCycles(Edges& edges) const;
    // The checks of one symbol against the rest of the library; what it places goes in `edges`.
    void checkSymbol(const SymbolDef& d, Edges* edges) const;
    void checkPlacements(const SymbolDef& d, const std::vector<Placement>& list, bool timeline,
                         Edges* edges) const;
    void checkFrames(const SymbolDef& d) const;
    std::shared_ptr<Button> makeButton(const std::string& name, const SymbolDef& d) const;
    // The index's entry for `name`, or kNoEntry.
    size_t entryOf(std::string_view name) const;
    const SymbolDef* readEntry(size_t entry) const;

    std::shared_ptr<const ByteSource> _bundle;
    std::shared_ptr<render::RenderContext> _render;
    std::string _fileName;
    std::string _root;
    double _stageW = 750, _stageH = 1334, _fps = 60;
    Color _background{1, 1, 1, 1};
    std::vector<FontFile> _fonts;
    std::map<std::string, SoundFile> _sounds;
    std::map<std::string, ImageFile> _images;
    std::set<std::string> _families;
    std::shared_ptr<const MarkColours> _marks;
    // Symbols are read on demand, through a const interface.
    mutable std::map<std::string, SymbolDef> _symbols;
    // While symbols are unread: library.json, and its index (the names in rising order, and
    // for each an offset and a length in the text).
    mutable std::string _text;
    mutable std::unique_ptr<JsonTree> _index;
    mutable const JsonValue* _names = nullptr;
    mutable const JsonValue* _spans = nullptr;
    mutable size_t _count = 0;
    mutable std::vector<uint8_t> _taken;  // per entry: read, or refused
    mutable size_t _left = 0;
    bool _indexed = false;
    const Registry* _registry = nullptr;
    // The nesting of symbols being made (MakingLevel); a library is made from one thread at a
    // time.
    mutable int _makingLevels = 0;
    friend class MakingLevel;
};

// One level of making a tree from the library: a symbol being made, or a new child entering its
// first frame. A library whose symbols place themselves would be made for ever: the whole check
// refuses it at start, and a library read by its index meets it here, where past
// kMostMakingLevels the making stops with one line (a BundleError) rather than the stack.
class MakingLevel {
  public:
    static constexpr int kMostMakingLevels = 200;
    MakingLevel(const Library& library, const std::string& symbol);
    ~MakingLevel();
    MakingLevel(const MakingLevel&) = delete;
    MakingLevel& operator=(const MakingLevel&) = delete;

  private:
    const Library& _library;
};

}  // namespace rt
