#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

namespace rt {

// One value of a JsonTree. A tree's values lie in one array in document order, each followed by
// those inside it, so a value's members are found by stepping over whole subtrees and nothing is
// allocated per value. Texts are views into the tree's own block of texts.
class JsonValue {
  public:
    enum class Type : uint8_t { Null, Boolean, Number, String, Array, Object };

    Type type() const { return _type; }
    bool isNull() const { return _type == Type::Null; }
    bool isBoolean() const { return _type == Type::Boolean; }
    bool isNumber() const { return _type == Type::Number; }
    // A number written without a fraction or an exponent.
    bool isInteger() const { return _type == Type::Number && _flag; }
    bool isString() const { return _type == Type::String; }
    bool isArray() const { return _type == Type::Array; }
    bool isObject() const { return _type == Type::Object; }

    double number() const { return _number; }
    bool boolean() const { return _flag; }
    std::string_view string() const { return {_text, _length}; }
    // The name this value has in the object that holds it (empty in an array).
    std::string_view key() const { return {_key, _keyLength}; }

    // Elements of an array, members of an object.
    size_t size() const { return _count; }
    // The member named `key` (the last, should the name be there twice); null when there is none
    // or this is not an object.
    const JsonValue* find(std::string_view key) const;

    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JsonValue;
        using difference_type = std::ptrdiff_t;
        using pointer = const JsonValue*;
        using reference = const JsonValue&;
        explicit Iterator(const JsonValue* at = nullptr) : _at(at) {}
        reference operator*() const { return *_at; }
        pointer operator->() const { return _at; }
        Iterator& operator++() {
            _at += _at->_span;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& o) const { return _at == o._at; }
        bool operator!=(const Iterator& o) const { return _at != o._at; }

      private:
        const JsonValue* _at;
    };
    // The elements or members in document order (none for a value that holds none).
    Iterator begin() const { return Iterator(this + 1); }
    Iterator end() const { return Iterator(this + _span); }

  private:
    friend class JsonTree;
    const char* _key = nullptr;
    const char* _text = nullptr;
    double _number = 0;
    uint32_t _keyLength = 0;
    uint32_t _length = 0;
    uint32_t _span = 1;   // this value and every value inside it
    uint32_t _count = 0;  // elements or members
    Type _type = Type::Null;
    bool _flag = false;  // a boolean's value; a number's being whole
};

}  // namespace rt
