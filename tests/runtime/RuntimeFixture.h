#pragma once
#include <memory>
#include <string>

#include "runtime/Clip.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"

namespace rt::testing {

// A stage with a root made from an inline library; no files, no host.
struct World {
    Registry registry;
    std::shared_ptr<Library> library;
    std::unique_ptr<Stage> stage;

    // `extra`: further top-level members, e.g. R"("sounds": {...},)"; their files are named
    // relative to `dir`.
    void load(const std::string& symbolsJson, const std::string& root = "Root",
              const std::string& extra = "", const std::string& dir = ".") {
        std::string text =
            "{" + extra + R"("root": ")" + root + R"(", "symbols": )" + symbolsJson + "}";
        library = Library::parse(text, dir, &registry, "fixture", false);
        stage = std::make_unique<Stage>(750, 1334);
        stage->setRenderContext(library->renderContextPtr());
        stage->setRoot(library->instantiateClip(root));
    }
    Clip* root() const { return stage->root(); }
    template <class T = Node>
    T* at(const std::string& path) const {
        Node* n = stage->root();
        size_t start = 0;
        while (n && start <= path.size()) {
            size_t dot = path.find('.', start);
            std::string part =
                path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            n = n->childByName(part);
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return dynamic_cast<T*>(n);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            stage->advanceTime(stage->now() + stage->frameMs());
            stage->displayFrame();
        }
    }
};

// A clip whose frame scripts are set by the test.
class ScriptedClip : public Clip {};

}  // namespace rt::testing
