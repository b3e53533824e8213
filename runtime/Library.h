#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/BundleError.h"
#include "runtime/ByteSource.h"
#include "runtime/Clip.h"
#include "runtime/Symbols.h"

namespace rt {

// Behaviour classes by name: the app registers one factory per symbol (or class) that has
// code. A symbol is created as the class registered under its own name, else under its `class`.
class Registry {
  public:
    using Factory = std::function<std::shared_ptr<Clip>()>;
    // `actions`: the frame action tags the class handles (besides the built-in ones).
    void add(const std::string& name, Factory factory, std::vector<std::string> actions = {});
    const Factory* find(const std::string& name) const;
    bool handlesAction(const std::string& name, const std::string& tag) const;
    size_t size() const { return _factories.size(); }

  private:
    std::map<std::string, Factory> _factories;
    std::map<std::string, std::vector<std::string>> _actions;
};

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

// The symbol library of a bundle: parsed, validated, and able to make instances by name.
class Library {
  public:
    // Reads library.json of the bundle; throws BundleError with one line on any fault.
    static std::shared_ptr<Library> load(std::shared_ptr<const ByteSource> bundle,
                                         const Registry* registry);
    // Same, for the bundle folder or archive at `path`.
    static std::shared_ptr<Library> load(const std::string& path, const Registry* registry);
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
    const SymbolDef* symbol(const std::string& name) const;
    const std::map<std::string, SymbolDef>& symbols() const { return _symbols; }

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
    void validate(const std::string& fileName, bool checkFiles);
    std::shared_ptr<const ByteSource> _bundle;
    std::string _root;
    double _stageW = 750, _stageH = 1334, _fps = 60;
    Color _background{1, 1, 1, 1};
    std::vector<FontFile> _fonts;
    std::map<std::string, SoundFile> _sounds;
    std::map<std::string, ImageFile> _images;
    std::map<std::string, SymbolDef> _symbols;
    const Registry* _registry = nullptr;
};

}  // namespace rt
