/*
 * Converts objects that describe themselves through a `fields()` callback to and from JSON, and
 * prints that JSON as indented text. JsonWriter answers each field callback by adding to the top
 * of a stack of frames, so lists and nested objects build up and are folded into their parent when
 * closed. JsonReader answers the same callbacks by taking values out of the JSON, filling keys the
 * text leaves out from what a fresh instance of the class writes. It also records which keys each
 * frame used and rejects the rest. Byte fields go to files through DirectorySink or inline as hex.
 * Every reader error is thrown as a JsonError whose message starts with the dotted place of the
 * bad value.
 */
#include "tools/JsonFields.h"
#include "core/CreatorRegistry.h"
#include "core/Node.h"
#include "anim/VariableMap.h"
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace Core {

namespace {

// Deeper nesting than this in a text is refused, as in the binary stream.
constexpr int kMaxJsonDepth = kMaxObjectDepth;

// Two lowercase digits per byte, high half first: 0xA5 becomes "a5".
std::string toHex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 15]);
    }
    return text;
}

// Odd lengths are refused before `out` is touched; digits of either case are accepted.
bool fromHex(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            // Two digits make one byte: "7f" gives 7 * 16 + 15 = 127.
            value = value * 16 + digit;
        }
        out.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// The lead byte sets the sequence length, and each following byte must have the form 10xxxxxx.
bool isValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms are refused by the smallest code each length may carry: C0 80 decodes to
        // 0, below 0x80, so it fails. So are codes past 0x10FFFF and the surrogate range.
        const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Text that is not UTF-8 (names are plain bytes) travels as hex.
Json textJson(const std::string& text)
{
    // The {"hex": ...} object is the form JsonReader::string reads back into the same bytes.
    if (isValidUtf8(text))
        return Json(text);
    return Json{{"hex", toHex(reinterpret_cast<const uint8_t*>(text.data()), text.size())}};
}

// memcpy gives the bit pattern without reading the float through an integer pointer.
uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The shortest decimal that reads back as the same float, so that a dump
// shows 0.1 rather than 0.100000001490116. Values JSON has no number for
// become "inf", "-inf", "nan" or their exact bits "0x7fc00001".
Json floatJson(float value)
{
    // Tries 1 to 9 significant digits and keeps the first that parses back to the same float. For
    // 0.1f, "%.1g" gives "0.1", which already matches. The sign test keeps -0 apart from 0, which
    // compare equal.
    if (std::isfinite(value)) {
        char text[32];
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
            if (std::strtof(text, nullptr) == value && std::signbit(std::strtof(text, nullptr)) == std::signbit(value))
                break;
        }
        // The double parsed from the short text is stored rather than the widened float, which
        // would carry the float's extra digits.
        return Json(std::strtod(text, nullptr));
    }
    // Exact patterns only: the two infinities and the default quiet NaN get names, and any other
    // NaN payload is kept as its hex bits, which floatFrom reads back.
    const uint32_t bits = floatBits(value);
    if (bits == 0x7f800000u)
        return Json("inf");
    if (bits == 0xff800000u)
        return Json("-inf");
    if (bits == 0x7fc00000u)
        return Json("nan");
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08" PRIx32, bits);
    return Json(text);
}

// "tracks[2]" and "name" give "tracks[2].name"; an empty place gives just the key.
std::string joinPlace(const std::string& place, const std::string& key)
{
    return place.empty() ? key : place + "." + key;
}

std::string itemPlace(const std::string& listPlace, size_t index)
{
    return listPlace + "[" + std::to_string(index) + "]";
}

// An error at the top level, with no place, is reported as "show".
[[noreturn]] void fail(const std::string& place, const std::string& text)
{
    throw JsonError((place.empty() ? std::string("show") : place) + ": " + text);
}

// Keys of `over` replace those of `base`.
Json merged(const Json& base, const Json& over)
{
    // Shallow: a nested object in `over` replaces the one in `base` whole. A base that is not an
    // object counts as empty.
    Json result = base.is_object() ? base : Json::object();
    for (auto it = over.begin(); it != over.end(); ++it)
        result[it.key()] = it.value();
    return result;
}

} // namespace

// ---------------------------------------------------------------- text

namespace {
// True when no item is an object or a list; an empty list counts as plain.
bool isPlainList(const Json& json)
{
    for (const Json& item : json)
        if (item.is_structured())
            return false;
    return true;
}

// Non-empty objects put one key per line at indent + 2, and so do lists that hold objects or
// lists. Lists of scalars stay on one line as [1, 2, 3], and everything else, {} and [] included,
// uses dump().
void appendText(const Json& json, int indent, std::string& out)
{
    const std::string inner(static_cast<size_t>(indent + 2), ' ');
    if (json.is_object() && !json.empty()) {
        out += "{\n";
        bool first = true;
        for (auto it = json.begin(); it != json.end(); ++it) {
            out += first ? "" : ",\n";
            first = false;
            // The key goes through a Json string so that dump() adds its quotes and escapes.
            out += inner + Json(it.key()).dump() + ": ";
            appendText(it.value(), indent + 2, out);
        }
        out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "}";
    } else if (json.is_array() && !json.empty() && !isPlainList(json)) {
        out += "[\n";
        for (size_t i = 0; i < json.size(); ++i) {
            out += (i ? ",\n" : "") + inner;
            appendText(json[i], indent + 2, out);
        }
        out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "]";
    } else if (json.is_array() && !json.empty()) {
        out += "[";
        for (size_t i = 0; i < json.size(); ++i)
            out += (i ? ", " : "") + json[i].dump();
        out += "]";
    } else {
        out += json.dump();
    }
}
} // namespace

// The text always ends with a newline.
std::string jsonText(const Json& json)
{
    std::string out;
    appendText(json, 0, out);
    return out + "\n";
}

// ---------------------------------------------------------------- sink

DirectorySink::DirectorySink(const std::string& directory, std::set<std::string> reserved)
    : directory_(directory), used_(std::move(reserved))
{
    // Throws when the folder cannot be made. Names in `reserved` count as used, so store() never
    // picks them.
    std::filesystem::create_directories(directory_);
}

// Every byte outside letters, digits, '.', '-' and '_' becomes '_', each byte of a multi-byte
// character included. "../x y.wav" becomes ".._x_y.wav", then "_x_y.wav" once the leading dots go.
std::string DirectorySink::safeFileName(const std::string& hint)
{
    std::string name;
    for (unsigned char c : hint) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        name.push_back(keep ? static_cast<char>(c) : '_');
    }
    // No hidden files, no "." or "..".
    const size_t firstKept = name.find_first_not_of('.');
    name = firstKept == std::string::npos ? std::string() : name.substr(firstKept);
    const size_t kMaxLength = 100;
    if (name.size() > kMaxLength)
        name = name.substr(name.size() - kMaxLength); // the end holds the extension
    // A name of underscores alone, such as "__" from "%%", becomes "data__".
    if (name.empty() || name.find_first_not_of('_') == std::string::npos)
        name = "data" + name;
    return name;
}

// Returns the name relative to the folder, which is what the reader's {"file": ...} expects. A dot
// at 0 is not taken as starting an extension.
std::string DirectorySink::store(const std::vector<uint8_t>& bytes, const std::string& hint)
{
    const std::string safe = safeFileName(hint);
    std::string name = safe;
    const size_t dot = safe.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
    const std::string extension = stem.size() == safe.size() ? std::string() : safe.substr(dot);
    // Numbering goes before the extension and starts at 2: a second "kick.wav" becomes
    // "kick-2.wav", a third "kick-3.wav".
    for (int n = 2; used_.count(name); ++n)
        name = stem + "-" + std::to_string(n) + extension;
    used_.insert(name);

    const std::filesystem::path path = std::filesystem::path(directory_) / name;
    // A link left in the directory must not redirect the file elsewhere.
    std::error_code ignored;
    // Removing the old entry first makes ofstream create a new file instead of opening whatever a
    // link there points at. A missing file is the normal case, so the error is dropped.
    std::filesystem::remove(path, ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after write(), so this also covers a file that could not be opened.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return name;
}

// ---------------------------------------------------------------- writer

Json JsonWriter::writeFields(Streamable& object)
{
    // No "class" key: used where the reader already knows the class, as readFields does.
    pushFrame(Json::object(), nullptr);
    object.fields(*this);
    return popFrame();
}

Json JsonWriter::writeObject(Streamable& object)
{
    pushFrame(Json::object(), nullptr);
    // The registry's class name is what readObject needs to create the object again.
    frames_.back().value["class"] = CreatorRegistry::instance().nameOf(object);
    object.fields(*this);
    return popFrame();
}

void JsonWriter::pushFrame(Json value, const char* key)
{
    Frame frame;
    frame.value = std::move(value);
    // The key is kept so that endList can put the finished list under the name given to beginList.
    frame.key = key ? key : "";
    frames_.push_back(std::move(frame));
}

Json JsonWriter::popFrame()
{
    // The caller must have pushed a matching frame.
    Json value = std::move(frames_.back().value);
    frames_.pop_back();
    return value;
}

// A field name given more than once in one body becomes the list of its
// values, in order.
void JsonWriter::put(const char* name, Json value)
{
    // In a list frame, or with no name, the value is appended as the next item. A name seen for
    // the second time wraps its first value in a list and appends: "a" given 1, 2, 3 ends as [1,
    // 2, 3]. A name whose first value is already a list gives [[...], ...].
    Frame& frame = frames_.back();
    if (frame.value.is_array() || !name) {
        frame.value.push_back(std::move(value));
        return;
    }
    auto found = frame.value.find(name);
    if (found == frame.value.end()) {
        frame.value[name] = std::move(value);
    } else {
        // `repeated` makes the wrap happen once per name.
        if (frame.repeated.insert(name).second)
            *found = Json::array({std::move(*found)});
        found->push_back(std::move(value));
    }
}

void JsonWriter::u8(const char* name, uint8_t& value) { put(name, value); }
void JsonWriter::boolean(const char* name, bool& value) { put(name, value); }
void JsonWriter::u16(const char* name, uint16_t& value) { put(name, value); }
void JsonWriter::i32(const char* name, int32_t& value) { put(name, value); }
void JsonWriter::u32(const char* name, uint32_t& value) { put(name, value); }
// Floats go through floatJson so that non-finite values survive as strings.
void JsonWriter::f32(const char* name, float& value) { put(name, floatJson(value)); }

void JsonWriter::floats(const char* name, float* values, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(floatJson(values[i]));
    put(name, std::move(list));
}

void JsonWriter::string(const char* name, std::string& value)
{
    // The first "name" field of the body is remembered as the owner's name, which bytes() uses for
    // file names.
    if (name && std::strcmp(name, "name") == 0 && !frames_.back().named) {
        frames_.back().ownerName = value;
        frames_.back().named = true;
    }
    put(name, textJson(value));
}

// A magic of printable characters reads as text ("EFX "), any other as hex.
void JsonWriter::tag(const char* name, char (&value)[4])
{
    bool printable = true;
    // Printable means 0x20 to 0x7e for each of the 4 characters.
    for (char c : value)
        printable = printable && c >= 0x20 && c < 0x7f;
    const std::string text(value, 4);
    put(name, printable ? Json(text) : Json{{"hex", toHex(reinterpret_cast<const uint8_t*>(value), 4)}});
}

void JsonWriter::bytes(const char* name, std::vector<uint8_t>& value)
{
    // Empty bytes are written as null, which the reader turns back into an empty vector.
    if (value.empty()) {
        put(name, nullptr);
        return;
    }
    if (!sink_) {
        put(name, Json{{"hex", toHex(value.data(), value.size())}});
        return;
    }
    // Named after the object that holds it (a resource's name) when it has one.
    const Frame& owner = frames_.back();
    // A resource named "kick.wav" stores its data as "kick.wav"; a body with no name uses the
    // field name, or "data" when there is none.
    const std::string hint = owner.named ? owner.ownerName : std::string(name ? name : "data");
    put(name, Json{{"file", sink_->store(value, hint)}});
}

void JsonWriter::object(const char* name, Ref<Streamable>& object, const ObjectType&)
{
    // A null reference becomes JSON null, which readObject would refuse but JsonReader::object
    // passes over only when the key is absent.
    put(name, object ? writeObject(*object) : Json(nullptr));
}

uint32_t JsonWriter::beginList(const char* name, uint32_t count)
{
    // The count is returned unchanged, so fields() writes that many items.
    pushFrame(Json::array(), name);
    return count;
}

void JsonWriter::endList()
{
    // The key is copied out because popFrame destroys the frame that holds it.
    const std::string key = frames_.back().key;
    Json list = popFrame();
    put(key.c_str(), std::move(list));
}

// Each item collects into its own object, which endItem appends to the list frame under no name.
void JsonWriter::beginItem() { pushFrame(Json::object(), nullptr); }

void JsonWriter::endItem()
{
    Json item = popFrame();
    put(nullptr, std::move(item));
}

void JsonWriter::enumeration(const char* name, int32_t& value, const char* const* names, int count)
{
    // A value with a non-null name in the table is written as that name, and any other as its
    // number. The reader accepts both.
    if (value >= 0 && value < count && names[value])
        put(name, names[value]);
    else
        put(name, value);
}

bool JsonWriter::variableMap(const char* name, VariableMap& map)
{
    // The result is an object keyed by the map's keys, each variable written with its "class".
    Json variables = Json::object();
    for (const auto& entry : map.variables()) {
        Json variable = writeObject(*entry.second);
        // The key names the variable; its name field is written only when it
        // says something else, or when the key cannot hold it.
        std::string key = entry.first;
        // A key that is not UTF-8 becomes "#n", with n the number of variables written so far. Its
        // "name" field is then kept, so the reader still gets the real name.
        if (!isValidUtf8(key))
            key = "#" + std::to_string(variables.size());
        else if (variable.contains("name") && variable["name"] == Json(entry.first))
            variable.erase("name");
        variables[key] = std::move(variable);
    }
    put(name, std::move(variables));
    // Always reports success.
    return true;
}

// ---------------------------------------------------------------- reader

void JsonReader::readFields(const Json& json, Streamable& object, const std::string& place)
{
    // No "class" key and no defaults: the JSON serves both as the values and as the keys checked
    // for unknown fields. The class name is still looked up so that variable maps inside find
    // their declared variables.
    if (!json.is_object())
        fail(place, "expected an object");
    fill(object, json, json, place, CreatorRegistry::instance().nameOf(object), false);
}

Ref<Streamable> JsonReader::readObject(const Json& json, const ObjectType& type, const std::string& place)
{
    if (!json.is_object())
        fail(place, std::string("expected an object of class ") + type.name);
    // The class must be given, registered and accepted by `type`, in that order.
    auto classKey = json.find("class");
    if (classKey == json.end())
        fail(place, "missing \"class\"");
    if (!classKey->is_string())
        fail(joinPlace(place, "class"), "expected a class name");
    const std::string className = classKey->get<std::string>();
    Ref<Streamable> object = CreatorRegistry::instance().create(className);
    if (!object)
        fail(joinPlace(place, "class"), "unknown class \"" + className + "\"");
    try {
        if (!type.accepts(object.get()))
            fail(joinPlace(place, "class"), "class \"" + className + "\" is not a " + type.name);
        // Keys the text leaves out take the class's default values. Only the keys actually given
        // are checked against the fields the class reads.
        fill(*object, merged(defaultsOf(className), json), json, place, className, false);
    } catch (...) {
        // A tree cut short goes with this reference: its back references alone would keep it.
        releaseTreeOf(object.get());
        // Rethrown unchanged, so the caller sees the first error.
        throw;
    }
    return object;
}

void JsonReader::fill(Streamable& object, const Json& mergedJson, const Json& given, const std::string& place,
                      const std::string& className, bool valueAtPlace)
{
    // List and item frames count too, so a deep list nesting reaches the limit as objects do.
    if (static_cast<int>(frames_.size()) >= kMaxJsonDepth)
        fail(place, "objects are nested too deeply");
    Frame frame;
    frame.json = &mergedJson;
    frame.given = &given;
    frame.place = place;
    frame.className = className;
    frame.valueAtPlace = valueAtPlace;
    // "class" is marked used up front, so it never shows as an unknown field.
    frame.consumed.insert("class");
    frames_.push_back(std::move(frame));
    object.fields(*this);
    // Runs after fields() has asked for every key it knows, so any key left over is one the class
    // does not read.
    checkKnownKeys(frames_.back());
    frames_.pop_back();
}

void JsonReader::checkKnownKeys(const Frame& frame)
{
    // List frames have no `given` and are skipped; their items are checked by endItem.
    if (!frame.given || !frame.given->is_object())
        return;
    for (auto it = frame.given->begin(); it != frame.given->end(); ++it)
        if (!frame.consumed.count(it.key()))
            fail(joinPlace(frame.place, it.key()), "unknown field");
}

// The JSON value of the next field, or null when the text leaves it out.
const Json* JsonReader::next(const char* name, Kind kind, std::string& place)
{
    // In a list frame each call takes the next item in order, with the place "list[3]", and gives
    // null past the end.
    Frame& frame = frames_.back();
    if (frame.isList) {
        if (frame.nextItem >= frame.json->size())
            return nullptr;
        place = itemPlace(frame.place, frame.nextItem);
        return &(*frame.json)[frame.nextItem++];
    }
    const std::string key = name ? name : "";
    // For a variable written as a bare value, its "value" field reports errors at the variable's
    // own place, "vars.speed" rather than "vars.speed.value".
    place = frame.valueAtPlace && key == "value" ? frame.place : joinPlace(frame.place, key);
    frame.consumed.insert(key);
    // `visits` counts how many times fields() has asked for this key, which picks the item of a
    // repeated field.
    const int visit = frame.visits[key]++;
    auto found = frame.json->find(key);
    if (found == frame.json->end())
        return nullptr;
    const Json& value = *found;
    // A field name repeated in one body: the list of its values, in order.
    const bool repeatedList = (kind == Kind::Scalar && value.is_array()) ||
                              (kind == Kind::Floats && value.is_array() && !value.empty() && value[0].is_array());
    if (repeatedList) {
        if (static_cast<size_t>(visit) >= value.size())
            return nullptr;
        place = itemPlace(place, static_cast<size_t>(visit));
        return &value[static_cast<size_t>(visit)];
    }
    // A field that is not a repeated list is read only on its first visit, except for kinds that
    // are always read whole.
    return visit == 0 || kind == Kind::Other ? &value : nullptr;
}

template <class T>
void JsonReader::integer(const char* name, T& value)
{
    std::string place;
    const Json* json = next(name, Kind::Scalar, place);
    if (!json)
        return;
    const auto low = static_cast<int64_t>(std::numeric_limits<T>::min());
    const auto high = static_cast<int64_t>(std::numeric_limits<T>::max());
    bool ok = false;
    int64_t number = 0;
    if (json->is_number_unsigned()) {
        const uint64_t u = json->get<uint64_t>();
        // Compared against `high` before the cast, so a large uint64 cannot wrap to a negative
        // int64 and pass.
        ok = u <= static_cast<uint64_t>(high);
        number = static_cast<int64_t>(u);
    } else if (json->is_number_integer()) {
        number = json->get<int64_t>();
        ok = true;
    } else if (json->is_number_float()) {
        const double d = json->get<double>();
        // The range is checked on the double before converting, since converting an out-of-range
        // double to int64 is undefined.
        ok = std::floor(d) == d && d >= static_cast<double>(low) && d <= static_cast<double>(high);
        if (ok)
            number = static_cast<int64_t>(d);
    }
    if (!ok || number < low || number > high)
        fail(place, "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
    value = static_cast<T>(number);
}

void JsonReader::u8(const char* name, uint8_t& value) { integer(name, value); }
void JsonReader::u16(const char* name, uint16_t& value) { integer(name, value); }
void JsonReader::i32(const char* name, int32_t& value) { integer(name, value); }
void JsonReader::u32(const char* name, uint32_t& value) { integer(name, value); }

// Takes true or false, or the numbers 0 and 1.
void JsonReader::boolean(const char* name, bool& value)
{
    std::string place;
    const Json* json = next(name, Kind::Scalar, place);
    if (!json)
        return;
    if (json->is_boolean())
        value = json->get<bool>();
    else if (json->is_number() && (json->get<double>() == 0 || json->get<double>() == 1))
        value = json->get<double>() != 0;
    else
        fail(place, "expected true or false");
}

namespace {
// Accepts numbers, narrowed to float, and the strings floatJson writes: "inf", "-inf", "nan" and
// "0x" followed by 8 hex digits.
bool floatFrom(const Json& json, float& value)
{
    if (json.is_number()) {
        value = static_cast<float>(json.get<double>());
        return true;
    }
    if (!json.is_string())
        return false;
    const std::string text = json.get<std::string>();
    if (text == "inf") {
        value = std::numeric_limits<float>::infinity();
    } else if (text == "-inf") {
        value = -std::numeric_limits<float>::infinity();
    } else if (text == "nan") {
        value = std::numeric_limits<float>::quiet_NaN();
    } else if (text.size() == 10 && text.compare(0, 2, "0x") == 0) {
        std::vector<uint8_t> bytes;
        if (!fromHex(text.substr(2), bytes))
            return false;
        // The first byte is the highest, matching the %08x text: "0x7fc00001" gives the bytes 7f
        // c0 00 01 and the bits 0x7fc00001.
        const uint32_t bits = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
        std::memcpy(&value, &bits, 4);
    } else {
        return false;
    }
    return true;
}
} // namespace

void JsonReader::f32(const char* name, float& value)
{
    std::string place;
    const Json* json = next(name, Kind::Scalar, place);
    // An absent field leaves `value` as it was.
    if (json && !floatFrom(*json, value))
        fail(place, "expected a number");
}

void JsonReader::floats(const char* name, float* values, int count)
{
    std::string place;
    const Json* json = next(name, count == 1 ? Kind::Scalar : Kind::Floats, place);
    if (!json)
        return;
    const std::string expected = "expected " + std::to_string(count) + " numbers";
    if (!json->is_array() || json->size() != static_cast<size_t>(count))
        fail(place, expected);
    // Items are parsed into scratch storage first, so a bad item partway through leaves `values`
    // unchanged.
    float read[4];
    std::vector<float> many(static_cast<size_t>(count));
    float* target = count <= 4 ? read : many.data();
    for (int i = 0; i < count; ++i)
        if (!floatFrom((*json)[static_cast<size_t>(i)], target[i]))
            fail(place, expected);
    std::copy(target, target + count, values);
}

void JsonReader::string(const char* name, std::string& value)
{
    std::string place;
    const Json* json = next(name, Kind::Scalar, place);
    if (!json)
        return;
    // Takes a plain string or an object whose only key is "hex".
    std::string text;
    if (json->is_string()) {
        text = json->get<std::string>();
    } else {
        std::vector<uint8_t> bytes;
        auto hex = json->is_object() ? json->find("hex") : json->end();
        if (!json->is_object() || json->size() != 1 || hex == json->end() || !hex->is_string() ||
            !fromHex(hex->get<std::string>(), bytes))
            fail(place, "expected a text");
        text.assign(bytes.begin(), bytes.end());
    }
    // Checked after decoding, so a hex text cannot slip a zero in either.
    if (text.find('\0') != std::string::npos)
        fail(place, "a text cannot hold a zero character");
    value = text;
}

void JsonReader::tag(const char* name, char (&value)[4])
{
    std::string place;
    const Json* json = next(name, Kind::Scalar, place);
    if (!json)
        return;
    std::vector<uint8_t> bytes;
    // The string's UTF-8 bytes are counted, so "EFX " passes and a 4-character text with accented
    // letters does not.
    if (json->is_string()) {
        const std::string text = json->get<std::string>();
        bytes.assign(text.begin(), text.end());
    } else if (json->is_object() && json->size() == 1 && json->contains("hex") && (*json)["hex"].is_string()) {
        fromHex((*json)["hex"].get<std::string>(), bytes);
    }
    if (bytes.size() != 4)
        fail(place, "expected 4 characters");
    std::memcpy(value, bytes.data(), 4);
}

namespace {
// Whether `path` is `folder` or lies below it, compared by whole components
// ("/a/bc" is not below "/a/b").
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto part = path.begin();
    // Walks the folder's components alongside the path's; the path running out first means it lies
    // above the folder.
    for (auto folderPart = folder.begin(); folderPart != folder.end(); ++folderPart, ++part)
        if (part == path.end() || *part != *folderPart)
            return false;
    return true;
}
} // namespace

// The name the text gives the object being read, or "".
std::string JsonReader::givenName() const
{
    // Reads the given text, not the defaults, so only a name written in the text appears in
    // messages.
    const Json* given = frames_.empty() ? nullptr : frames_.back().given;
    if (!given || !given->is_object())
        return "";
    auto name = given->find("name");
    return name != given->end() && name->is_string() ? name->get<std::string>() : "";
}

std::vector<uint8_t> JsonReader::loadFile(const std::string& file, const std::string& place)
{
    namespace fs = std::filesystem;
    // Error messages start with the resource's name when the text gives one.
    const std::string owner = givenName();
    const std::string resource = owner.empty() ? "" : "resource \"" + owner + "\": ";
    const std::string quoted = "\"" + file + "\"";
    // The system would cut the name at the zero, and read another file.
    if (file.find('\0') != std::string::npos)
        fail(place, resource + "a file name cannot hold a zero character");

    // Decide on where links really lead, and read that same path.
    const fs::path written = fs::path(baseDirectory_) / file;
    // Recorded before any check, so names that fail are listed too.
    filesNamed_.push_back(written.string());
    std::error_code error;
    // weakly_canonical resolves links and ".." parts. The rest of the function uses `resolved`, so
    // the folder check and the read see the same path.
    const fs::path resolved = fs::weakly_canonical(written, error);
    if (error)
        fail(place, resource + "cannot read file " + quoted);
    if (reach_ == FileReach::InsideBase) {
        // The base is made canonical too, so a base reached through a link still contains its own
        // files.
        const fs::path base = fs::canonical(baseDirectory_, error);
        if (error)
            fail(place, resource + "cannot read file " + quoted);
        if (!isWithin(resolved, base))
            fail(place, resource + "file " + quoted + " leads to " + resolved.string() + ", outside the show's folder " +
                            base.string());
    }
    // A device or a FIFO could be read forever, a folder not at all.
    const fs::file_status status = fs::status(resolved, error);
    if (!fs::exists(status))
        fail(place, resource + "cannot read file " + quoted);
    if (!fs::is_regular_file(status))
        fail(place, resource + "file " + quoted + " is not a regular file");

    std::ifstream in(resolved, std::ios::binary);
    if (!in)
        fail(place, resource + "cannot read file " + quoted);
    std::ostringstream content;
    // Reads the whole file at once through its buffer.
    content << in.rdbuf();
    const std::string text = content.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

void JsonReader::bytes(const char* name, std::vector<uint8_t>& value)
{
    std::string place;
    const Json* json = next(name, Kind::Other, place);
    if (!json)
        return;
    // Null clears the bytes, matching how the writer writes empty data.
    if (json->is_null()) {
        value.clear();
        return;
    }
    const char* expected = "expected null, {\"file\": name}, {\"text\": text} or {\"hex\": digits}";
    // The object must have exactly one key, and its value must be a string.
    if (!json->is_object() || json->size() != 1 || !json->begin()->is_string())
        fail(place, expected);
    const std::string how = json->begin().key();
    const std::string text = json->begin()->get<std::string>();
    if (how == "file") {
        value = loadFile(text, place);
    } else if (how == "text") {
        // "text" stores the string's bytes as they are, with no decoding.
        value.assign(text.begin(), text.end());
    } else if (how == "hex") {
        if (!fromHex(text, value))
            fail(place, "expected hexadecimal digits");
    } else {
        fail(place, expected);
    }
}

void JsonReader::object(const char* name, Ref<Streamable>& object, const ObjectType& type)
{
    std::string place;
    const Json* json = next(name, Kind::Other, place);
    if (!json)
        return;
    // A given object replaces the current reference; an absent key keeps it.
    object = readObject(*json, type, place);
}

uint32_t JsonReader::beginList(const char* name, uint32_t)
{
    std::string place;
    const Json* json = next(name, Kind::Other, place);
    // The count argument is ignored: the JSON list's size is returned, and an absent list reads as
    // zero items.
    static const Json empty = Json::array();
    if (json && !json->is_array())
        fail(place, "expected a list");
    Frame frame;
    frame.json = json ? json : &empty;
    frame.place = place;
    frame.isList = true;
    // Items inherit the class name, so a variable map inside an item still finds the declaring
    // class's variables.
    frame.className = frames_.back().className;
    frames_.push_back(std::move(frame));
    return static_cast<uint32_t>(frames_.back().json->size());
}

void JsonReader::endList() { frames_.pop_back(); }

void JsonReader::beginItem()
{
    std::string place;
    // Takes the list's next item; past the end an empty object stands in, so the item's fields
    // keep their values.
    const Json* json = next(nullptr, Kind::Other, place);
    static const Json empty = Json::object();
    if (json && !json->is_object())
        fail(place, "expected an object");
    Frame frame;
    frame.json = json ? json : &empty;
    // Items are not merged with defaults, and `given` is set so endItem can reject unknown keys.
    frame.given = frame.json;
    frame.place = place;
    frame.className = frames_.back().className;
    frames_.push_back(std::move(frame));
}

void JsonReader::endItem()
{
    checkKnownKeys(frames_.back());
    frames_.pop_back();
}

void JsonReader::enumeration(const char* name, int32_t& value, const char* const* names, int count)
{
    std::string place;
    const Json* json = next(name, Kind::Scalar, place);
    if (!json)
        return;
    if (!json->is_string()) {
        // The visit is undone because integer() calls next() again for the same field and must see
        // the same visit number.
        --frames_.back().visits[name];
        integer(name, value);
        return;
    }
    const std::string text = json->get<std::string>();
    std::string known;
    for (int i = 0; i < count; ++i) {
        if (!names[i])
            continue;
        if (text == names[i]) {
            value = i;
            return;
        }
        known += known.empty() ? "" : ", ";
        known += names[i];
    }
    // The message lists every non-null name in the table.
    fail(place, "unknown name \"" + text + "\" (expected " + known + " or a number)");
}

void JsonReader::presence(const char* name, uint16_t& bits, const char* const* fieldNames, int count)
{
    // The bits follow from the fields the text gives; a stored "presence"
    // is accepted and ignored.
    Frame& frame = frames_.back();
    // Bit i is set when field i is present and not null in the merged JSON, so values from
    // defaults count. With fields a, b, c and the text {"a": 1, "c": null}, bits is 1. Those keys
    // are marked used, so they never show as unknown.
    frame.consumed.insert(name);
    bits = 0;
    for (int i = 0; i < count; ++i) {
        auto found = frame.json->find(fieldNames[i]);
        if (found == frame.json->end())
            continue;
        frame.consumed.insert(fieldNames[i]);
        if (!found->is_null())
            bits |= static_cast<uint16_t>(1u << i);
    }
}

bool JsonReader::variableMap(const char* name, VariableMap& map)
{
    std::string place;
    const Json* json = next(name, Kind::Other, place);
    // An absent map leaves the variables as they are.
    if (!json)
        return true;
    if (!json->is_object())
        fail(place, "expected an object keyed by variable name");
    const std::string declaringClass = frames_.back().className;
    for (auto it = json->begin(); it != json->end(); ++it) {
        const std::string key = it.key();
        const Json& given = it.value();
        const std::string variablePlace = joinPlace(place, key);

        // The declaring class's own variable of that name gives class,
        // description and flags to a variable written by its value alone.
        Ref<Variable> declared;
        // The declaring class's default instance supplies the declared variables; the cast gives
        // null when that instance is missing or is not a VariableMap.
        if (auto* defaults = dynamic_cast<VariableMap*>(defaultInstance(declaringClass).get()))
            declared = defaults->getVariable(key);
        const bool hasClass = given.is_object() && given.contains("class");
        if (given.is_null())
            fail(variablePlace, "expected a value");
        if (!hasClass && !declared)
            fail(variablePlace, "no variable of this name is declared by " +
                                    (declaringClass.empty() ? std::string("this object") : declaringClass) +
                                    "; give its \"class\"");
        // A bare value such as 3 is read as {"value": 3}.
        const Json fields = given.is_object() ? given : Json{{"value", given}};
        std::string className;
        Json base;
        if (hasClass) {
            if (!given["class"].is_string())
                fail(joinPlace(variablePlace, "class"), "expected a class name");
            className = given["class"].get<std::string>();
        } else {
            className = CreatorRegistry::instance().nameOf(*declared);
        }
        // The declared variable's fields are used only while the class stays the same; a different
        // class starts from its own defaults.
        if (declared && CreatorRegistry::instance().nameOf(*declared) == className)
            base = JsonWriter().writeObject(*declared);

        Ref<Streamable> object = CreatorRegistry::instance().create(className);
        if (!object)
            fail(joinPlace(variablePlace, "class"), "unknown class \"" + className + "\"");
        if (!objectTypeOf<Variable>().accepts(object.get()))
            fail(joinPlace(variablePlace, "class"), "class \"" + className + "\" is not a Core::Variable");
        // Layered lowest first: class defaults, then the declared variable, then the text. The key
        // is the name unless the text gives one.
        Json all = merged(merged(defaultsOf(className), base), fields);
        if (!fields.contains("name"))
            all["name"] = key;
        // Only the fields the text gives are checked for unknown keys.
        fill(*object, all, fields, variablePlace, className, !given.is_object());
        map.add(refCast<Variable>(object));
    }
    return true;
}

// A default instance's fields as its class writes them: the values that keys
// left out of a text keep (a track resource's header included).
const Json& JsonReader::defaultsOf(const std::string& className)
{
    // Each class is instantiated at most once per reader.
    auto found = defaults_.find(className);
    if (found != defaults_.end())
        return found->second;
    Json json = Json::object();
    // A class the registry cannot create gets an empty object, so no key has a default.
    if (Ref<Streamable> instance = CreatorRegistry::instance().create(className)) {
        json = JsonWriter().writeObject(*instance);
        json.erase("class");
        // The instance is needed only for its written fields and is released at once.
        releaseTreeOf(instance.get());
    }
    return defaults_[className] = std::move(json);
}

JsonReader::~JsonReader()
{
    // Releases the trees of the default instances kept by defaultInstance.
    for (const auto& entry : instances_)
        releaseTreeOf(entry.second.get());
}

Ref<Streamable> JsonReader::defaultInstance(const std::string& className)
{
    // Cached entries include null ones, for an empty or unregistered class name. Instances stay
    // alive until the destructor, so variables taken from them stay valid.
    auto found = instances_.find(className);
    if (found != instances_.end())
        return found->second;
    Ref<Streamable> instance = className.empty() ? Ref<Streamable>() : CreatorRegistry::instance().create(className);
    instances_[className] = instance;
    return instance;
}

} // namespace Core
