#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/Node.h"
#include "runtime/Symbols.h"

namespace rt {

class Library;

// A timeline clip: numbered frames from 1, labels, per-frame placements of children and frame
// scripts. It plays (one frame per displayed frame, wrapping from the last to frame 1) or stands
// stopped. A clip of one frame never re-enters its frame by playing.
class Clip : public Node {
  public:
    Clip();
    ~Clip() override;

    int currentFrame() const { return _currentFrame; }
    int totalFrames() const;
    // The label on the current frame itself; empty when that frame has none.
    std::string currentFrameLabel() const;
    const std::map<std::string, int>& labels() const;
    int frameOfLabel(const std::string& label) const;  // 0 when unknown
    bool isPlaying() const { return _playing; }

    void play();
    void stop();
    // A goto completes frame entry (children, their frame-1 scripts, this clip's script) before
    // it returns. An unknown label or a frame outside 1..totalFrames changes nothing.
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);

    // One script per frame; a second call for the same frame replaces the first.
    void addFrameScript(int frame, std::function<void()> script);

    const SymbolDef* def() const { return _def; }
    // Recordings the clip's own code starts, besides those on its frames (see
    // Library::recordingsUnder).
    virtual void addRecordings(std::vector<std::string>&) const {}
    const Library* library() const { return _library; }

    // Called by the library after construction, before the clip is placed.
    void bind(const Library* library, const SymbolDef* def);
    // Enter frame 1 for the first time: create frame-1 children (each entering its own frame 1),
    // then run the frame's actions and script.
    void enterFirstFrame();
    // One step of a playing clip, made by the stage once per displayed frame.
    void advance();

  protected:
    // A frame action tag from the library that is not built in (see docs/BUNDLE.md). The tags
    // a class handles are declared with Registry::add, so the library rejects unknown ones.
    virtual void onAction(const std::string& tag, int frame);

  private:
    friend class Library;
    void enterFrame(int frame);
    void runFrameWork(int frame);

    const Library* _library = nullptr;
    const SymbolDef* _def = nullptr;
    int _currentFrame = 0;
    bool _playing = true;
    std::map<int, std::function<void()>> _scripts;
    // placement index -> the instance living for it (weak: code may remove it)
    std::map<int, std::weak_ptr<Node>> _placed;
};

}  // namespace rt
