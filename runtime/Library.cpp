#include "runtime/Library.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>

#include "runtime/FieldReader.h"
#include "runtime/FolderSource.h"
#include "runtime/SymbolParser.h"
#include "runtime/render/RenderContext.h"

namespace rt {

namespace {

// The stage, its frame rate and a recording: a rate of 0 would never show a frame and a huge
// one would hold every wait for ever.
constexpr double kMostStageUnits = 10000;
constexpr double kFewestFps = 1;
constexpr double kMostFps = 240;
constexpr double kMostSoundMs = 3600 * 1000;

// A file the library names, by the bundle's path rule: its name inside the bundle.
std::string bundleFile(const ByteSource& bundle, const JsonValue& entry, const std::string& what,
                       const FieldReader& in) {
    std::string file = in.str(entry, "file", "");
    if (file.empty()) in.fail(what + " names no file");
    if (bundle.refuses(file)) in.fail(what + ": file '" + file + "' lies outside the bundle");
    return normalBundleName(file);
}

// A JSON text as one tree of values, or the library's one line.
void readTree(std::optional<JsonTree>& tree, std::string_view text, const FieldReader& in) {
    try {
        tree.emplace(text);
    } catch (const JsonError& e) {
        // Syntax faults and numbers beyond a double's range (9e999) alike.
        in.fail(std::string("not valid JSON (") + e.what() + ")");
    }
}

}  // namespace

Library::Library() : _render(std::make_shared<render::RenderContext>()) {}

Library::~Library() = default;

void Library::setRenderContext(std::shared_ptr<render::RenderContext> context) {
    if (context) _render = std::move(context);
}

// Throws when library.json cannot be read or is at fault, so a returned library has passed the
// checks of the way it was read. An index speeds up the start, and its absence is no error.
std::shared_ptr<Library> Library::load(std::shared_ptr<const ByteSource> bundle,
                                       const Registry* registry, bool byIndex) {
    std::string path = bundle->describe("library.json");
    auto text = bundle->read("library.json");
    if (!text) throw BundleError("lectern: " + path + ": cannot be read");
    if (auto index = byIndex ? bundle->read(kLibraryIndexFile) : std::nullopt) {
        // The text goes in by reference and is moved from only once the index has been accepted.
        // After a null it is therefore still whole for the full parse below. A fault in the
        // library itself is thrown and does not lead to a second attempt.
        auto lib = readIndexed(*text, *index, bundle, registry, path);
        if (lib) return lib;
    }
    return parse(*text, std::move(bundle), registry, path, true);
}

std::shared_ptr<Library> Library::load(const std::string& path, const Registry* registry,
                                       bool byIndex) {
    return load(openBundle(path), registry, byIndex);
}

std::shared_ptr<Library> Library::parse(const std::string& text, const std::string& dir,
                                        const Registry* registry, const std::string& fileName,
                                        bool checkFiles) {
    return parse(text, std::make_shared<FolderSource>(dir), registry, fileName, checkFiles);
}

void Library::readHead(const JsonValue& j, const std::string& fileName) {
    FieldReader in{fileName, ""};
    if (!j.isObject()) in.fail("not a symbol library");
    if (const JsonValue* it = j.find("format"); it && !(it->isNumber() && it->number() == 1))
        in.fail("'format' is " + written(*it) + ", and this program reads format 1 only");
    _fileName = fileName;
    _root = in.str(j, "root", "");
    if (const JsonValue* it = j.find("stage")) {
        if (!it->isObject()) in.fail("'stage' must be an object");
        _stageW = in.ranged(*it, "width", 750, 1, kMostStageUnits);
        _stageH = in.ranged(*it, "height", 1334, 1, kMostStageUnits);
        _fps = in.ranged(*it, "fps", 60, kFewestFps, kMostFps);
        std::string bg = in.str(*it, "background", "#ffffff");
        _background = in.color(bg);
    }
    if (const JsonValue* it = j.find("fonts")) {
        if (!it->isArray()) in.fail("'fonts' must be a list");
        for (const JsonValue& f : *it) {
            std::string family = in.str(f, "family", "");
            if (family.empty()) in.fail("a font names no family");
            _fonts.push_back({family, bundleFile(*_bundle, f, "font " + family, in)});
        }
    }
    // A name given twice keeps its last entry.
    if (const JsonValue* it = j.find("sounds")) {
        if (!it->isObject()) in.fail("'sounds' must be an object");
        for (const JsonValue& s : *it) {
            std::string id(s.key());
            _sounds[id] = {bundleFile(*_bundle, s, "sound " + id, in),
                           in.ranged(s, "ms", 0, 0, kMostSoundMs)};
        }
    }
    if (const JsonValue* it = j.find("images")) {
        if (!it->isObject()) in.fail("'images' must be an object");
        for (const JsonValue& s : *it) {
            std::string id(s.key());
            _images[id] = {bundleFile(*_bundle, s, "image " + id, in),
                           in.ranged(s, "width", 0, 0, kMostUnits),
                           in.ranged(s, "height", 0, 0, kMostUnits)};
        }
    }
    _marks = SymbolParser::markColours(j, in);
    for (auto& f : _fonts) _families.insert(f.family);
}

std::shared_ptr<Library> Library::parse(const std::string& text,
                                        std::shared_ptr<const ByteSource> bundle,
                                        const Registry* registry, const std::string& fileName,
                                        bool checkFiles) {
    FieldReader in{fileName, ""};
    std::optional<JsonTree> tree;
    readTree(tree, text, in);
    const JsonValue& j = tree->root();
    auto lib = std::make_shared<Library>();
    lib->_bundle = std::move(bundle);
    lib->_registry = registry;
    lib->readHead(j, fileName);
    const JsonValue* syms = j.find("symbols");
    if (!syms || !syms->isObject()) in.fail("no 'symbols'");
    const SymbolParser parser(lib->_marks);
    for (const JsonValue& s : *syms) {
        std::string name(s.key());
        lib->_symbols.insert_or_assign(name, parser.parse(name, s, FieldReader{fileName, name}));
    }
    lib->validate(checkFiles);
    return lib;
}

std::string libraryTextHash(std::string_view text) {
    // FNV-1a over little-endian 64-bit words, the last one padded with zero bytes. It tells a
    // library from the one its index was written for; it is no defence against a forged one,
    // and needs none: each symbol is still checked as it is read.
    uint64_t hash = 0xcbf29ce484222325ULL ^ text.size();
    // The part that can be read in full words: for 20 bytes this is 16, so two words are copied
    // whole and the last 4 bytes are gathered one by one. The length is mixed in at the start,
    // since the zero padding alone could not tell a short text from one that ends in zero bytes.
    const size_t whole = text.size() / 8 * 8;
    for (size_t at = 0; at < text.size(); at += 8) {
        uint64_t word = 0;
        if (at < whole) {
            std::memcpy(&word, text.data() + at, 8);
            // Swapped on big-endian machines so that a text has the same hash wherever it is
            // computed.
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        } else {
            // The first byte goes lowest, as in the words copied above. The cast to unsigned keeps
            // a byte of 0x80 or more from spreading its sign over the higher ones.
            for (size_t k = 0; at + k < text.size(); ++k)
                word |= static_cast<uint64_t>(static_cast<unsigned char>(text[at + k])) << (8 * k);
        }
        hash = (hash ^ word) * 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::optional<Library::IndexFit> Library::indexFits(const JsonValue& index,
                                                    const std::string& text) {
    auto number = [&](const JsonValue* v) {
        return v && v->isInteger() && v->number() >= 0 ? v->number() : -1.0;
    };
    auto field = [&](const char* key) { return index.isObject() ? index.find(key) : nullptr; };
    const JsonValue *format = field("format"), *bytes = field("bytes"), *hash = field("hash");
    const JsonValue *span = field("symbols"), *names = field("names"), *spans = field("spans");
    if (number(format) != 1 || number(bytes) != static_cast<double>(text.size()) || !hash ||
        !hash->isString() || !span || !span->isArray() || span->size() != 2 || !names ||
        !names->isArray() || !spans || !spans->isArray() || spans->size() != 2 * names->size())
        return std::nullopt;
    if (hash->string() != libraryTextHash(text)) return std::nullopt;
    auto bound = span->begin();
    const double begin = number(&*bound++), end = number(&*bound);
    // The symbols' object is the library's last member: "symbols":{...}}
    if (begin < 0 || end <= begin || end + 1 != static_cast<double>(text.size()) ||
        text[static_cast<size_t>(begin)] != '{' || text[static_cast<size_t>(end) - 1] != '}')
        return std::nullopt;
    // The names in strictly rising byte order, for a binary search; each span inside the
    // symbols' object.
    const JsonValue* previous = nullptr;
    for (const JsonValue& name : *names) {
        if (!name.isString() || (previous && !(previous->string() < name.string())))
            return std::nullopt;
        previous = &name;
    }
    for (auto it = spans->begin(); it != spans->end();) {
        const double at = number(&*it++), length = number(&*it++);
        if (at <= begin || length < 2 || at + length >= end) return std::nullopt;
    }
    return IndexFit{static_cast<size_t>(begin), names, spans};
}

std::shared_ptr<Library> Library::readIndexed(std::string& text, const std::string& indexText,
                                              const std::shared_ptr<const ByteSource>& bundle,
                                              const Registry* registry,
                                              const std::string& fileName) {
    // An index that does not fit this very text (the library edited by hand since the build,
    // or an index from another build) is passed over: the library is then read and checked
    // whole, as one without an index is.
    std::unique_ptr<JsonTree> tree;
    try {
        tree = std::make_unique<JsonTree>(indexText);
    } catch (const JsonError&) {
        return nullptr;
    }
    const std::optional<IndexFit> fit = indexFits(tree->root(), text);
    if (!fit) return nullptr;

    auto lib = std::make_shared<Library>();
    lib->_bundle = bundle;
    lib->_registry = registry;
    // Everything but the symbols, read and checked as ever.
    std::string head = text.substr(0, fit->begin) + "{}}";
    std::optional<JsonTree> headTree;
    readTree(headTree, head, FieldReader{fileName, ""});
    lib->readHead(headTree->root(), fileName);
    lib->_names = &*fit->names->begin();
    lib->_spans = &*fit->spans->begin();
    lib->_count = fit->names->size();
    lib->_taken.assign(lib->_count, 0);
    lib->_left = lib->_count;
    lib->_index = std::move(tree);
    lib->_text = std::move(text);
    lib->_indexed = true;
    lib->validate(true);
    return lib;
}

// Halves the range [lo, hi) of names until it is empty. With no index, or after its release, the
// count is 0 and the answer comes without touching the names. An entry already read is found as
// well, so the caller must look at _taken.
size_t Library::entryOf(std::string_view name) const {
    // The names of the index are in rising order, each one value of the index's tree.
    size_t lo = 0, hi = _count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        std::string_view at = _names[mid].string();
        if (at == name) return mid;
        if (at < name)
            lo = mid + 1;
        else
            hi = mid;
    }
    return kNoEntry;
}

// Returns null for an unknown name, but throws if the symbol has to be read now and proves faulty.
// Although const, it can add to the library, so calls from several threads must not overlap.
const SymbolDef* Library::symbol(const std::string& name) const {
    auto it = _symbols.find(name);
    if (it != _symbols.end()) return &it->second;
    if (_left == 0) return nullptr;
    const size_t entry = entryOf(name);
    // An entry that is taken and yet not among the symbols failed when it was read. That failure
    // was thrown then; asking again gives null.
    if (entry == kNoEntry || _taken[entry]) return nullptr;
    return readEntry(entry);
}

const SymbolDef* Library::readEntry(size_t entry) const {
    // Taken before it is read: a symbol that fails its check stays out of the library.
    _taken[entry] = 1;
    --_left;
    const std::string name(_names[entry].string());
    const auto at = static_cast<size_t>(_spans[2 * entry].number());
    const auto length = static_cast<size_t>(_spans[2 * entry + 1].number());
    const FieldReader in{_fileName, name};
    std::optional<JsonTree> tree;
    readTree(tree, std::string_view(_text).substr(at, length), in);
    SymbolDef d = SymbolParser(_marks).parse(name, tree->root(), in);
    checkSymbol(d, nullptr);
    auto placed = _symbols.insert_or_assign(name, std::move(d)).first;
    // Every symbol read: the text and the index are no longer needed.
    if (_left == 0) {
        std::string().swap(_text);
        _names = _spans = nullptr;
        _count = 0;
        _index.reset();
    }
    return &placed->second;
}

const std::map<std::string, SymbolDef>& Library::symbols() const {
    // Reads whatever is still missing, so the map is complete on return unless a symbol failed
    // earlier. Both conditions are tested anew on each round because the last readEntry sets them
    // to 0.
    for (size_t entry = 0; _left > 0 && entry < _count; ++entry)
        if (!_taken[entry]) readEntry(entry);
    return _symbols;
}

}  // namespace rt
