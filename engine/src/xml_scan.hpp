// A small element finder for the payment XML: elements are found by local name (any namespace
// prefix, any letter case) in one forward pass, without a general XML parser. Comments, CDATA
// sections and processing instructions are stepped over whole, so markup inside them is never
// taken for an element; a self-closing element is found with empty content. Entity references
// are not touched here: a value is decoded once, when it is read (xmlValue).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ach::xml {

struct Element {
  std::u16string_view attributes; // the start tag between the name and ">" (raw)
  std::u16string_view content;    // raw: not decoded, not trimmed
  size_t end = 0;                 // offset just past the end tag, in the text searched
};

// The first element with that local name at or after `from`. The content runs to the first
// end tag of the same name (the shortest match, as nested lookups expect).
std::optional<Element> find(std::u16string_view text, std::u16string_view name, size_t from = 0);

// Every element with that local name, each search going on after the previous match.
std::vector<Element> findAll(std::u16string_view text, std::u16string_view name);

// The value of a path of local names, each looked up inside the previous one's content;
// nullopt when any step is missing.
std::optional<Element> path(std::u16string_view text,
                            std::initializer_list<std::u16string_view> names);

// True when the text holds a start tag of that name whose prefix, if any, is letters, digits
// and underscores only (the document test of the import).
bool hasStartTag(std::u16string_view text, std::u16string_view name);

// Element content as a value: comments dropped, CDATA taken literally, entity references
// (the five predefined ones and numeric ones) decoded once, then trimmed.
std::u16string value(std::u16string_view content);

// The decoded, trimmed value of an attribute of a start tag; nullopt when absent.
std::optional<std::u16string> attribute(std::u16string_view attributes, std::u16string_view name);

// Text for XML content and attributes: the five special characters escaped, and every code unit
// that XML 1.0 cannot carry (control characters, U+FFFE, U+FFFF, unpaired surrogates) written
// as a space, so no control character reaches the document.
void appendEscaped(std::u16string &out, std::u16string_view s);

} // namespace ach::xml
