#pragma once
#include <memory>
#include <string>

#include "runtime/Node.h"
#include "runtime/Symbols.h"

namespace rt {

// A static or input text field. Text is laid out by pango with the bundled fonts only; Arabic
// is shaped right to left with its marks. Input fields take focus on a click, insert typed text
// at the caret (character code 8 deletes the character before it) and may be restricted to a
// set of characters.
class TextField : public Node {
  public:
    TextField();
    ~TextField() override;

    const std::string& text() const { return _style.text; }
    void setText(std::string text);
    const TextStyle& style() const { return _style; }
    void setStyle(TextStyle style);
    void setColor(Color c);

    bool isInput() const { return _style.input; }
    // A restriction in the editor's form: ranges like "0-9" and single characters.
    void setRestrict(std::string chars);
    const std::string& restrictChars() const { return _style.restrict; }
    bool allows(char32_t c) const;
    // Caret in bytes of the UTF-8 text.
    size_t caret() const { return _caret; }
    void setCaret(size_t byteIndex);
    // The most characters typing may bring the text to; 0 for no limit. Text set by code is
    // not cut.
    int maxChars() const { return _maxChars; }
    void setMaxChars(int n) { _maxChars = n > 0 ? n : 0; }
    void insertText(const std::string& utf8);  // filtered by the restriction and the limit
    void deleteBackward();

    // Box (the field's own size before scaling).
    double boxWidth() const { return _style.width; }
    double boxHeight() const { return _style.height; }
    void setWidth(double w) override;  // the box, not the scale
    void setHeight(double h) override;
    double width() const override;
    double height() const override;

    // The laid-out text's size in design units (pango's logical extents).
    double textWidth() const;
    double textHeight() const;

    Rect localBounds() const override;
    bool hitContent(double lx, double ly) const override;

    // Layout cache owned by the renderer; reset whenever text or style changes.
    struct LayoutCache;
    LayoutCache* layoutCache() const { return _cache.get(); }
    void setLayoutCache(std::shared_ptr<LayoutCache> cache) const { _cache = std::move(cache); }
    unsigned version() const { return _version; }

  private:
    void changed();
    TextStyle _style;
    size_t _caret = 0;
    int _maxChars = 0;
    unsigned _version = 1;
    mutable std::shared_ptr<LayoutCache> _cache;
};

}  // namespace rt
