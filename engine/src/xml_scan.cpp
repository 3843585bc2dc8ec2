#include "xml_scan.hpp"

#include "ach/values.hpp"

namespace ach::xml {

namespace {

using View = std::u16string_view;

bool isWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

char16_t lower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool startsWith(View s, size_t at, View what) {
  return s.size() - at >= what.size() && s.substr(at, what.size()) == what;
}

// Length of `name` matched case-insensitively at `at`, or 0.
size_t matchName(View s, size_t at, View name) {
  if (s.size() - at < name.size())
    return 0;
  for (size_t k = 0; k < name.size(); ++k)
    if (lower(s[at + k]) != lower(name[k]))
      return 0;
  return name.size();
}

// After "<" at `lt`: an optional prefix (word characters, and hyphens when allowed) with its ":",
// then the name; returns the offset just past the name, or 0 when the name is not there.
size_t matchQualified(View s, size_t lt, View name, bool hyphenInPrefix) {
  size_t p = lt + 1;
  size_t j = p;
  while (j < s.size() && (isWordChar(s[j]) || (hyphenInPrefix && s[j] == u'-')))
    ++j;
  if (j > p && j < s.size() && s[j] == u':') {
    if (size_t n = matchName(s, j + 1, name))
      return j + 1 + n;
  }
  if (size_t n = matchName(s, p, name))
    return p + n;
  return 0;
}

// When a comment, CDATA section or processing instruction starts at `lt`, the offset just past
// it (the end of the text when it is never closed); otherwise 0.
size_t skipOpaque(View s, size_t lt) {
  auto past = [&](View open, View close) -> size_t {
    if (!startsWith(s, lt, open))
      return 0;
    size_t e = s.find(close, lt + open.size());
    return e == View::npos ? s.size() : e + close.size();
  };
  if (size_t e = past(u"<!--", u"-->"))
    return e;
  if (size_t e = past(u"<![CDATA[", u"]]>"))
    return e;
  if (size_t e = past(u"<?", u"?>"))
    return e;
  return 0;
}

// The first end tag of the name at or after `from`: {its "<", just past its ">"}.
std::optional<std::pair<size_t, size_t>> findEndTag(View s, View name, size_t from) {
  for (size_t i = s.find(u'<', from); i != View::npos; i = s.find(u'<', i + 1)) {
    if (size_t e = skipOpaque(s, i)) {
      i = e - 1;
      continue;
    }
    if (i + 1 >= s.size() || s[i + 1] != u'/')
      continue;
    // "</" then the qualified name: matchQualified expects the "<" one before the name.
    size_t afterName = matchQualified(s, i + 1, name, true);
    if (afterName && afterName < s.size() && s[afterName] == u'>')
      return {{i, afterName + 1}};
  }
  return std::nullopt;
}

void appendCodePoint(std::u16string &out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    cp = 0xFFFD;
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

// An entity reference at `amp`: appends what it stands for and returns its length, or 0 when
// the text there is not a reference this reader knows (the "&" is then kept as written).
size_t decodeReference(View s, size_t amp, std::u16string &out) {
  static constexpr struct {
    View name;
    char16_t ch;
  } NAMED[] = {
      {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}, {u"amp;", u'&'}};
  for (const auto &n : NAMED)
    if (startsWith(s, amp + 1, n.name)) {
      out += n.ch;
      return 1 + n.name.size();
    }
  size_t i = amp + 1;
  if (i >= s.size() || s[i] != u'#')
    return 0;
  ++i;
  bool hex = i < s.size() && (s[i] == u'x' || s[i] == u'X');
  if (hex)
    ++i;
  size_t digitsAt = i;
  uint32_t cp = 0;
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    uint32_t d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      break;
    // Saturate: anything past the last code point decodes to U+FFFD like other invalid values.
    cp = cp > 0x10FFFF ? cp : cp * (hex ? 16 : 10) + d;
  }
  if (i == digitsAt || i >= s.size() || s[i] != u';')
    return 0;
  appendCodePoint(out, cp);
  return i + 1 - amp;
}

bool isXmlChar(View s, size_t i, size_t &units) {
  char16_t c = s[i];
  units = 1;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF)
    return false;
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      units = 2;
      return true;
    }
    return false;
  }
  return !(c >= 0xDC00 && c <= 0xDFFF);
}

// The scan behind find and findAll. Once a start tag has no end tag, no later start tag of the
// same name can have one either (its search would cover a part of the same rest of the text),
// so from then on only self-closing elements can match: the scan stays linear.
struct Scanner {
  View s;
  View name;
  bool noEndTag = false;
  // The last ">" found and where its search began: start tags that follow each other without a
  // ">" between them share it, so the search is not repeated for each of them.
  size_t cachedFrom = View::npos, cachedGt = View::npos;

  size_t nextGt(size_t from) {
    if (cachedFrom == View::npos || from < cachedFrom ||
        (cachedGt != View::npos && from > cachedGt)) {
      cachedFrom = from;
      cachedGt = s.find(u'>', from);
    }
    return cachedGt;
  }

  std::optional<Element> next(size_t from) {
    for (size_t i = s.find(u'<', from); i != View::npos; i = s.find(u'<', i + 1)) {
      if (size_t e = skipOpaque(s, i)) {
        i = e - 1;
        continue;
      }
      size_t afterName = matchQualified(s, i, name, true);
      if (!afterName)
        continue;
      if (afterName < s.size() && isWordChar(s[afterName]))
        continue; // a longer name
      size_t gt = nextGt(afterName);
      if (gt == View::npos)
        return std::nullopt; // no later start tag can close either
      View attrs = s.substr(afterName, gt - afterName);
      if (!attrs.empty() && attrs.back() == u'/') {
        attrs.remove_suffix(1);
        return Element{attrs, View{}, gt + 1};
      }
      if (noEndTag)
        continue;
      auto endTag = findEndTag(s, name, gt + 1);
      if (!endTag) {
        noEndTag = true;
        continue;
      }
      return Element{attrs, s.substr(gt + 1, endTag->first - gt - 1), endTag->second};
    }
    return std::nullopt;
  }
};

} // namespace

std::optional<Element> find(View text, View name, size_t from) {
  if (from > text.size())
    return std::nullopt;
  return Scanner{text, name}.next(from);
}

std::vector<Element> findAll(View text, View name) {
  std::vector<Element> out;
  Scanner sc{text, name};
  size_t from = 0;
  while (auto e = sc.next(from)) {
    from = e->end;
    out.push_back(*e);
  }
  return out;
}

std::optional<Element> path(View text, std::initializer_list<View> names) {
  std::optional<Element> cur;
  View within = text;
  for (View n : names) {
    cur = find(within, n);
    if (!cur)
      return std::nullopt;
    within = cur->content;
  }
  return cur;
}

bool hasStartTag(View text, View name) {
  for (size_t i = text.find(u'<'); i != View::npos; i = text.find(u'<', i + 1)) {
    if (size_t e = skipOpaque(text, i)) {
      i = e - 1;
      continue;
    }
    size_t afterName = matchQualified(text, i, name, false);
    if (afterName && (afterName == text.size() || !isWordChar(text[afterName])))
      return true;
  }
  return false;
}

std::u16string value(View c) {
  std::u16string out;
  out.reserve(c.size());
  for (size_t i = 0; i < c.size();) {
    char16_t ch = c[i];
    if (ch == u'<') {
      if (startsWith(c, i, u"<!--")) {
        size_t e = c.find(u"-->", i + 4);
        i = e == View::npos ? c.size() : e + 3;
        continue;
      }
      if (startsWith(c, i, u"<![CDATA[")) {
        size_t b = i + 9;
        size_t e = c.find(u"]]>", b);
        size_t stop = e == View::npos ? c.size() : e;
        out.append(c.substr(b, stop - b));
        i = e == View::npos ? c.size() : e + 3;
        continue;
      }
    }
    if (ch == u'&') {
      if (size_t n = decodeReference(c, i, out)) {
        i += n;
        continue;
      }
    }
    out += ch;
    ++i;
  }
  return std::u16string(trim(out));
}

std::optional<std::u16string> attribute(View a, View name) {
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < a.size() && isTrimSpace(a[i]))
      ++i;
  };
  while (i < a.size()) {
    skipSpace();
    size_t nameAt = i;
    while (i < a.size() && a[i] != u'=' && !isTrimSpace(a[i]))
      ++i;
    View attrName = a.substr(nameAt, i - nameAt);
    if (size_t colon = attrName.rfind(u':'); colon != View::npos)
      attrName.remove_prefix(colon + 1);
    skipSpace();
    if (i >= a.size() || a[i] != u'=') {
      if (i == nameAt)
        ++i; // a stray character: step over it
      continue;
    }
    ++i;
    skipSpace();
    if (i >= a.size() || (a[i] != u'"' && a[i] != u'\''))
      return std::nullopt;
    char16_t q = a[i++];
    size_t close = a.find(q, i);
    if (close == View::npos)
      return std::nullopt;
    View raw = a.substr(i, close - i);
    i = close + 1;
    if (attrName.size() == name.size() && matchName(attrName, 0, name))
      return value(raw);
  }
  return std::nullopt;
}

void appendEscaped(std::u16string &out, View s) {
  for (size_t i = 0; i < s.size();) {
    size_t units;
    if (!isXmlChar(s, i, units)) {
      out += u' ';
      ++i;
      continue;
    }
    switch (s[i]) {
    case u'&':
      out += u"&amp;";
      break;
    case u'<':
      out += u"&lt;";
      break;
    case u'>':
      out += u"&gt;";
      break;
    case u'"':
      out += u"&quot;";
      break;
    case u'\'':
      out += u"&apos;";
      break;
    default:
      out.append(s.substr(i, units));
    }
    i += units;
  }
}

} // namespace ach::xml
