/*
 * Describes the fixed-width ACH record layouts and cuts lines into fields. A table indexed by
 * LayoutId holds each layout's field list. layoutForLine picks a layout from a line's first
 * character, using the batch's SEC code for entries and the type code for addenda. fieldText and
 * extract then slice the line by the 1-based columns of each FieldDef. The remaining functions
 * look fields up by key or index and give display names for field and record types.
 */
#include "ach/layouts.hpp"

#include <array>

namespace ach {
namespace {

using T = FieldType;

// The rows follow LayoutId's order, because layout() indexes this array by the id's value.
const std::array<Layout, LAYOUT_COUNT> LAYOUTS = {{
    {LayoutId::FILE_HEADER, "FILE_HEADER", table::FILE_HEADER},
    {LayoutId::BATCH_HEADER, "BATCH_HEADER", table::BATCH_HEADER},
    {LayoutId::ENTRY_DETAIL, "ENTRY_DETAIL", table::ENTRY_DETAIL},
    {LayoutId::ENTRY_DETAIL_CTX, "ENTRY_DETAIL_CTX", table::ENTRY_DETAIL_CTX},
    {LayoutId::ADDENDA_05, "ADDENDA_05", table::ADDENDA_05},
    {LayoutId::ADDENDA_RETURN, "ADDENDA_RETURN", table::ADDENDA_RETURN},
    {LayoutId::ADDENDA_GENERIC, "ADDENDA_GENERIC", table::ADDENDA_GENERIC},
    {LayoutId::BATCH_CONTROL, "BATCH_CONTROL", table::BATCH_CONTROL},
    {LayoutId::FILE_CONTROL, "FILE_CONTROL", table::FILE_CONTROL},
}};

} // namespace

// An out-of-enum value gives an empty name.
std::string_view fieldTypeName(FieldType t) {
  switch (t) {
  case T::N:
    return "N";
  case T::AN:
    return "AN";
  case T::ID:
    return "ID";
  case T::DATE:
    return "DATE";
  case T::TIME:
    return "TIME";
  case T::AMOUNT:
    return "AMOUNT";
  case T::TTTTAAAA:
    return "TTTTAAAA";
  }
  return "";
}

// No bounds check: id must be one of the LayoutId values.
const Layout &layout(LayoutId id) {
  return LAYOUTS[static_cast<size_t>(id)];
}
std::span<const Layout> allLayouts() {
  return LAYOUTS;
}

// Any character other than the six record types gives an empty name.
std::string_view recordName(char16_t t) {
  switch (t) {
  case u'1':
    return "File Header";
  case u'5':
    return "Batch Header";
  case u'6':
    return "Entry Detail";
  case u'7':
    return "Addenda";
  case u'8':
    return "Batch Control";
  case u'9':
    return "File Control";
  default:
    return "";
  }
}

// An empty line gets no layout. Entries follow the SEC code of their batch, given by the caller.
// Addenda choose by the type code in columns 2–3, and lines shorter than 3 characters get the
// generic layout. A '9' line made only of nines is padding and gets no layout; for example,
// "9000…" is a File Control, while "999…9" returns null.
const Layout *layoutForLine(std::u16string_view line, std::u16string_view secCode) {
  if (line.empty())
    return nullptr;
  switch (line[0]) {
  case u'1':
    return &layout(LayoutId::FILE_HEADER);
  case u'5':
    return &layout(LayoutId::BATCH_HEADER);
  case u'6':
    return &layout(secCode == u"CTX" ? LayoutId::ENTRY_DETAIL_CTX : LayoutId::ENTRY_DETAIL);
  case u'7': {
    std::u16string_view type = line.size() >= 3 ? line.substr(1, 2) : std::u16string_view{};
    if (type == u"05")
      return &layout(LayoutId::ADDENDA_05);
    if (type == u"98" || type == u"99")
      return &layout(LayoutId::ADDENDA_RETURN);
    return &layout(LayoutId::ADDENDA_GENERIC);
  }
  case u'8':
    return &layout(LayoutId::BATCH_CONTROL);
  case u'9':
    for (char16_t c : line)
      if (c != u'9')
        return &layout(LayoutId::FILE_CONTROL);
    return nullptr;
  default:
    return nullptr;
  }
}

// Returns the first field with that key, or null when the layout has none.
const FieldDef *fieldDef(const Layout &l, std::string_view key) {
  for (const FieldDef &f : l.fields)
    if (f.key == key)
      return &f;
  return nullptr;
}

const FieldDef &field(LayoutId id, int index) {
  return layout(id).fields[static_cast<size_t>(index)];
}

// A value outside the enum gives a space.
char16_t recordTypeOf(LayoutId id) {
  switch (id) {
  case LayoutId::FILE_HEADER:
    return u'1';
  case LayoutId::BATCH_HEADER:
    return u'5';
  case LayoutId::ENTRY_DETAIL:
  case LayoutId::ENTRY_DETAIL_CTX:
    return u'6';
  case LayoutId::ADDENDA_05:
  case LayoutId::ADDENDA_RETURN:
  case LayoutId::ADDENDA_GENERIC:
    return u'7';
  case LayoutId::BATCH_CONTROL:
    return u'8';
  case LayoutId::FILE_CONTROL:
    return u'9';
  }
  return u' ';
}

// Returns the position of the first field with that key, or -1 when the layout has none.
int fieldIndex(const Layout &l, std::string_view key) {
  for (size_t i = 0; i < l.fields.size(); ++i)
    if (l.fields[i].key == key)
      return static_cast<int>(i);
  return -1;
}

// start is 1-based, so a field starting past the line's end gives an empty view. A field that the
// line cuts short is clipped by substr; for example, a 50-character line and a field spanning
// columns 48–52 give 3 characters.
std::u16string_view fieldText(std::u16string_view line, const FieldDef &f) {
  size_t from = static_cast<size_t>(f.start - 1);
  if (from >= line.size())
    return {};
  return line.substr(from, static_cast<size_t>(f.width()));
}

// One view per field, in the layout's order. The views point into line, so line must outlive them.
std::vector<std::u16string_view> extract(std::u16string_view line, const Layout &l) {
  std::vector<std::u16string_view> out;
  out.reserve(l.fields.size());
  for (const FieldDef &f : l.fields)
    out.push_back(fieldText(line, f));
  return out;
}

} // namespace ach
