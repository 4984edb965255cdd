#pragma once
#include "core/FieldVisitor.h"
#include "core/Streamable.h"
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Core {

// The text form of objects: every class's fields() under the names it gives
// them, objects as JSON objects with a "class" key, variable maps keyed by
// variable name, byte blocks as files beside the text. Keys keep the order
// of the fields.
using Json = nlohmann::ordered_json;

// The text of a JSON value for people: one key per line, and lists of plain
// values (vectors, colours) on one line.
std::string jsonText(const Json& json);

// Where a writer puts byte blocks. Returns the file name to record.
class ByteBlockSink {
public:
    virtual ~ByteBlockSink() = default;
    // `hint` is the name of the object that holds the block (a resource
    // name) or the field name; it may be anything, including empty.
    virtual std::string store(const std::vector<uint8_t>& bytes, const std::string& hint) = 0;
};

// Stores each block as a file directly inside one directory. File names are
// made from the hints but never leave the directory: only letters, digits,
// '.', '-' and '_' stay, leading dots go, and a name already used (or
// reserved) gets "-2", "-3", ... before its extension.
class DirectorySink : public ByteBlockSink {
public:
    explicit DirectorySink(const std::string& directory, std::set<std::string> reserved = {});
    std::string store(const std::vector<uint8_t>& bytes, const std::string& hint) override;

    // The safe file name for a hint, before making it unique.
    static std::string safeFileName(const std::string& hint);

private:
    std::string directory_;
    std::set<std::string> used_;
};

// Runs fields() into JSON. Without a sink, byte blocks are kept inline as
// {"hex": "..."}.
class JsonWriter : public FieldVisitor {
public:
    explicit JsonWriter(ByteBlockSink* sink = nullptr) : sink_(sink) {}

    // The object's fields, without a class key (a package, a list owner).
    Json writeFields(Streamable& object);
    // {"class": registered name, fields...}.
    Json writeObject(Streamable& object);

    bool reading() const override { return false; }
    void u8(const char* name, uint8_t& value) override;
    void boolean(const char* name, bool& value) override;
    void u16(const char* name, uint16_t& value) override;
    void i32(const char* name, int32_t& value) override;
    void u32(const char* name, uint32_t& value) override;
    void f32(const char* name, float& value) override;
    void floats(const char* name, float* values, int count) override;
    void string(const char* name, std::string& value) override;
    void tag(const char* name, char (&value)[4]) override;
    void bytes(const char* name, std::vector<uint8_t>& value) override;
    void object(const char* name, Ref<Streamable>& object, const ObjectType& type) override;
    uint32_t beginList(const char* name, uint32_t count) override;
    void endList() override;
    void beginItem() override;
    void endItem() override;
    void enumeration(const char* name, int32_t& value, const char* const* names, int count) override;
    void presence(const char*, uint16_t&, const char* const*, int) override {}
    bool variableMap(const char* name, VariableMap& map) override;

private:
    struct Frame {
        Json value;
        std::string key; // where the frame goes in its parent
        std::set<std::string> repeated;
        std::string ownerName; // the body's "name" text, which names its byte blocks
        bool named = false;
    };
    void put(const char* name, Json value);
    void pushFrame(Json value, const char* key);
    Json popFrame();

    ByteBlockSink* sink_;
    std::vector<Frame> frames_;
};

// An error in a JSON text, naming the place ("resources[3].track: ...").
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where byte-block files may lie. A show's text often comes from someone
// else: by default its files must stay inside its folder (links followed),
// so that packing it cannot carry the packer's own files into the package.
enum class FileReach { InsideBase, Anywhere };

// Fills fields() from JSON. A key that is missing keeps the class's default
// (as the class writes it); a key that no field reads is an error. Objects
// are made through the class registry; byte blocks are read from files
// relative to `baseDirectory`, only regular files, and within `reach`.
// Reading only fills fields: it never runs an object's read() and its side
// effects.
class JsonReader : public FieldVisitor {
public:
    explicit JsonReader(std::string baseDirectory = ".", FileReach reach = FileReach::InsideBase)
        : baseDirectory_(std::move(baseDirectory)), reach_(reach)
    {
    }
    // Frees the default instances kept for comparison.
    ~JsonReader() override;

    // Fills `object` from a JSON object without a class key.
    void readFields(const Json& json, Streamable& object, const std::string& place = "");
    // Makes an object of the class named in json["class"] and fills it.
    Ref<Streamable> readObject(const Json& json, const ObjectType& type, const std::string& place);
    // Every byte-block file the text named so far, as paths from the working
    // directory, in reading order: also the one that could not be read, so
    // that a watcher notices when it appears.
    const std::vector<std::string>& filesNamed() const { return filesNamed_; }

    bool reading() const override { return true; }
    void u8(const char* name, uint8_t& value) override;
    void boolean(const char* name, bool& value) override;
    void u16(const char* name, uint16_t& value) override;
    void i32(const char* name, int32_t& value) override;
    void u32(const char* name, uint32_t& value) override;
    void f32(const char* name, float& value) override;
    void floats(const char* name, float* values, int count) override;
    void string(const char* name, std::string& value) override;
    void tag(const char* name, char (&value)[4]) override;
    void bytes(const char* name, std::vector<uint8_t>& value) override;
    void object(const char* name, Ref<Streamable>& object, const ObjectType& type) override;
    uint32_t beginList(const char* name, uint32_t count) override;
    void endList() override;
    void beginItem() override;
    void endItem() override;
    void enumeration(const char* name, int32_t& value, const char* const* names, int count) override;
    void presence(const char* name, uint16_t& bits, const char* const* fieldNames, int count) override;
    bool variableMap(const char* name, VariableMap& map) override;

private:
    enum class Kind { Scalar, Floats, Other };
    struct Frame {
        const Json* json = nullptr;      // the object or list being read
        const Json* given = nullptr;     // the keys the text gave (checked for unknown ones)
        std::string place;
        std::string className;           // declaring class, for variable defaults
        bool isList = false;
        size_t nextItem = 0;
        bool valueAtPlace = false;       // a variable given by its value alone
        std::map<std::string, int> visits;
        std::set<std::string> consumed;
    };

    const Json* next(const char* name, Kind kind, std::string& place);
    void fill(Streamable& object, const Json& merged, const Json& given, const std::string& place,
              const std::string& className, bool valueAtPlace);
    void checkKnownKeys(const Frame& frame);
    template <class T>
    void integer(const char* name, T& value);
    const Json& defaultsOf(const std::string& className);
    Ref<Streamable> defaultInstance(const std::string& className);
    std::vector<uint8_t> loadFile(const std::string& file, const std::string& place);
    std::string givenName() const;

    std::string baseDirectory_;
    FileReach reach_;
    std::vector<Frame> frames_;
    std::map<std::string, Json> defaults_;
    std::map<std::string, Ref<Streamable>> instances_;
    std::vector<std::string> filesNamed_;
};

} // namespace Core
