/*
 * Builds a JSON Schema document for show files from the class reference. showSchema puts shared
 * value forms into $defs, adds one "class:NAME" definition per described class, and adds one
 * "type:QUALIFIED" definition per object type a field names; that type definition uses the "class"
 * key to pick the matching class definition. Field schemas reach all of these through $ref strings
 * built by the same three helpers, so their names must agree. The package's own fields become the
 * document's top level, and fieldSchema and propertiesUnder call each other for list items.
 */
#include "tools/ShowSchema.h"
#include "core/CreatorRegistry.h"
#include "core/QXCFormat.h"
#include "tools/ClassReference.h"
#include <cstdint>
#include <map>

namespace {

using Core::Json;
using ClassReference::Field;
using ClassReference::FieldKind;

// Every cross-reference goes through these helpers: schemaRef("hex") gives {"$ref":
// "#/$defs/hex"}. classDef and typeDef add prefixes so that class names and qualified type names
// cannot collide in the one $defs table.
Json schemaRef(const std::string& name) { return Json{{"$ref", "#/$defs/" + name}}; }
std::string classDef(const std::string& name) { return "class:" + name; }
std::string typeDef(const std::string& qualified) { return "type:" + qualified; }

// The value forms every field kind shares, under $defs.
void addCommonDefs(Json& defs)
{
    // A number is a JSON number or one of the strings -inf, inf, nan, or 0x followed by exactly
    // eight hex digits, for values plain JSON numbers cannot write.
    defs["number"] = Json{{"anyOf",
                           Json::array({Json{{"type", "number"}},
                                        Json{{"type", "string"}, {"pattern", "^(-?inf|nan|0x[0-9a-fA-F]{8})$"}}})}};
    // Hex text must have an even count of digits, two per byte, and the object may hold no key but
    // "hex".
    const Json hex{{"type", "object"},
                   {"properties", {{"hex", {{"type", "string"}, {"pattern", "^([0-9a-fA-F]{2})*$"}}}}},
                   {"required", {"hex"}},
                   {"additionalProperties", false}};
    defs["hex"] = hex;
    defs["text"] = Json{{"anyOf", Json::array({Json{{"type", "string"}}, schemaRef("hex")})}};
    // A byte block is null, a file reference or inline hex. Both object forms refuse extra keys,
    // so an object holding both "file" and "hex" matches neither.
    defs["bytes"] = Json{
        {"anyOf", Json::array({Json{{"type", "null"}},
                               Json{{"type", "object"},
                                    {"properties", {{"file", {{"type", "string"}}}}},
                                    {"required", {"file"}},
                                    {"additionalProperties", false}},
                               schemaRef("hex")})}};
}

Json numbers(int count)
{
    // Fixed length: numbers(3) accepts exactly three number forms, no more and no fewer.
    return Json{{"type", "array"}, {"items", schemaRef("number")}, {"minItems", count}, {"maxItems", count}};
}

Json integerSchema(int bits, bool isSigned)
{
    Json schema{{"type", "integer"}};
    // The signed range is two's complement: 8 bits gives -128 to 127, while unsigned 16 bits gives
    // 0 to 65535.
    if (isSigned) {
        schema["minimum"] = -(int64_t(1) << (bits - 1));
        schema["maximum"] = (int64_t(1) << (bits - 1)) - 1;
    } else {
        schema["minimum"] = 0;
        schema["maximum"] = (int64_t(1) << bits) - 1;
    }
    return schema;
}

Json objectOf(const std::string& qualified, bool nullable)
{
    // Both callers in fieldSchema pass true, so an object field or an object list item may be null
    // in place of an object.
    if (!nullable)
        return schemaRef(typeDef(qualified));
    return Json{{"anyOf", Json::array({Json{{"type", "null"}}, schemaRef(typeDef(qualified))})}};
}

Json variablesSchema(const ClassReference::Class* declaring);

Json fieldSchema(const Field& f, const std::vector<Field>& all, const ClassReference::Class& owner);

// The fields directly under `prefix` ("" for the body, "list[]." for the
// items of a plain list), as JSON object properties.
Json propertiesUnder(const std::string& prefix, const std::vector<Field>& all, const ClassReference::Class& owner)
{
    Json properties = Json::object();
    for (const Field& f : all) {
        // A field is a direct child when its name starts with the prefix and the rest holds no '['
        // or '.'. With prefix "", the field "list[].x" is skipped; with prefix "list[].", it
        // yields the property "x". A name equal to the prefix is skipped too.
        if (f.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = f.name.substr(prefix.size());
        if (rest.empty() || rest.find('[') != std::string::npos || rest.find('.') != std::string::npos)
            continue;
        properties[rest] = fieldSchema(f, all, owner);
    }
    return properties;
}

Json fieldSchema(const Field& f, const std::vector<Field>& all, const ClassReference::Class& owner)
{
    Json schema;
    switch (f.kind) {
    case FieldKind::Integer: schema = integerSchema(f.bits, f.isSigned); break;
    case FieldKind::Boolean: schema = Json{{"type", "boolean"}}; break;
    case FieldKind::Number: schema = schemaRef("number"); break;
    case FieldKind::Numbers: schema = numbers(f.count); break;
    case FieldKind::String: schema = schemaRef("text"); break;
    case FieldKind::Tag:
        // A tag is exactly four characters of text, or the hex form.
        schema = Json{{"anyOf", Json::array({Json{{"type", "string"}, {"minLength", 4}, {"maxLength", 4}},
                                             schemaRef("hex")})}};
        break;
    case FieldKind::Bytes: schema = schemaRef("bytes"); break;
    case FieldKind::Enum: {
        // An enum accepts any listed name or any integer; empty names are left out of the name
        // list.
        Json names = Json::array();
        for (const std::string& name : f.names)
            if (!name.empty())
                names.push_back(name);
        schema = Json{{"anyOf", Json::array({Json{{"enum", names}}, Json{{"type", "integer"}}})}};
        break;
    }
    case FieldKind::Object: schema = objectOf(f.objectType, true); break;
    case FieldKind::ObjectList:
        schema = Json{{"type", "array"}, {"items", objectOf(f.objectType, true)}};
        break;
    case FieldKind::List: {
        Json items;
        // A list's items follow the field named exactly NAME[] when one exists, and the last such
        // field wins. Otherwise the items are objects built from the NAME[].x fields, with unknown
        // keys refused.
        const std::string itemName = f.name + "[]";
        const Field* plain = nullptr;
        for (const Field& other : all)
            if (other.name == itemName)
                plain = &other;
        if (plain) {
            items = fieldSchema(*plain, all, owner);
        } else {
            items = Json{{"type", "object"},
                         {"properties", propertiesUnder(itemName + ".", all, owner)},
                         {"additionalProperties", false}};
        }
        schema = Json{{"type", "array"}, {"items", items}};
        break;
    }
    case FieldKind::Variables:
        // Only the body's own map holds the class's declared variables.
        schema = variablesSchema(f.name == "variables" && owner.hasVariables ? &owner : nullptr);
        break;
    }
    // Defaults are not attached to lists or object lists. For other kinds the default is set
    // before the repeated wrapping, so both the single form and the array items carry it.
    if (!f.defaultValue.is_null() && f.kind != FieldKind::List && f.kind != FieldKind::ObjectList)
        schema["default"] = f.defaultValue;
    // A repeated field takes one value or an array of values, each checked by the same schema.
    if (f.repeated)
        schema = Json{{"anyOf", Json::array({schema, Json{{"type", "array"}, {"items", schema}}})}};
    return schema;
}

// Maps a declared variable's kind to the variable class whose object form it may also take.
// valueSchema and showSchema's Core::Variable list name the same six kinds.
const std::map<std::string, const char*> kValueKinds = {
    {"integer", "IntegerVariable"}, {"float", "FloatVariable"},     {"string", "StringVariable"},
    {"vector2", "Vector2Variable"}, {"vector3", "Vector3Variable"}, {"vector4", "Vector4Variable"},
};

Json valueSchema(const std::string& kind)
{
    if (kind == "integer")
        return Json{{"type", "integer"}};
    if (kind == "float")
        return schemaRef("number");
    if (kind == "string")
        return schemaRef("text");
    // Any seven-character kind starting with "vector" takes its length from its last digit:
    // "vector3" gives an array of exactly three numbers. An unknown kind gets the empty schema,
    // which accepts anything.
    if (kind.size() == 7 && kind.compare(0, 6, "vector") == 0)
        return numbers(kind[6] - '0');
    return Json::object();
}

// A declared variable: its value alone, or its object form (class, value,
// envelope, functions), in which "class" may be left out.
Json variablesSchema(const ClassReference::Class* declaring)
{
    Json properties = Json::object();
    if (declaring) {
        for (const ClassReference::Variable& v : declaring->variables) {
            // Each declared variable accepts, in order: a bare value of its kind; the object form
            // of its own variable class, when the kind is in kValueKinds; and any Core::Variable
            // object. Its description is prefixed by the kind, as in "float: ...".
            Json forms = Json::array({valueSchema(v.kind)});
            auto variableClass = kValueKinds.find(v.kind);
            if (variableClass != kValueKinds.end())
                forms.push_back(schemaRef(classDef(variableClass->second)));
            forms.push_back(schemaRef(typeDef("Core::Variable")));
            Json schema{{"anyOf", forms}};
            if (!v.description.empty())
                schema["description"] = v.kind + ": " + v.description;
            if (!v.defaultValue.is_null())
                schema["default"] = v.defaultValue;
            properties[v.name] = schema;
        }
    }
    // Any other name is a variable of its own, which says its class.
    return Json{{"type", "object"}, {"properties", properties}, {"additionalProperties", schemaRef(typeDef("Core::Variable"))}};
}

Json classSchema(const ClassReference::Class& c)
{
    // "class" must equal this class's own name, which is what the type definitions' if/then tests
    // to select this schema. The body's direct fields follow, and unknown keys are refused.
    Json properties = Json{{"class", {{"const", c.name}}}};
    Json body = propertiesUnder("", c.fields, c);
    for (auto it = body.begin(); it != body.end(); ++it)
        properties[it.key()] = it.value();
    Json schema{{"type", "object"},
                {"description", std::string(c.family->title) + ": " + c.name},
                {"properties", properties},
                {"additionalProperties", false}};
    return schema;
}

// The qualified classes the fields name, for their "type:" definitions.
void collectTypes(const ClassReference::Class& c, std::map<std::string, std::vector<std::string>>& types)
{
    // When a later field names the same type, it replaces the class list gathered earlier, so the
    // last class described decides the list.
    for (const Field& f : c.fields)
        if (!f.objectType.empty())
            types[f.objectType] = f.classes;
}

} // namespace

Json showSchema()
{
    Json defs = Json::object();
    addCommonDefs(defs);
    std::map<std::string, std::vector<std::string>> types;
    for (const ClassReference::Class& c : ClassReference::describeAll()) {
        defs[classDef(c.name)] = classSchema(c);
        collectTypes(c, types);
    }
    // A fresh package object is described only for its fields, which make the document's top level
    // and may name object types of their own.
    const ClassReference::Class package = ClassReference::describeObject(Ref<Core::Streamable>(new Core::QXCFormat));
    collectTypes(package, types);
    // Variables are named by the variable maps, not by a field.
    if (!types.count("Core::Variable")) {
        // Without this entry, the type:Core::Variable references that variablesSchema makes would
        // point at no definition. The six classes match kValueKinds.
        std::vector<std::string> variables;
        for (const char* name : {"IntegerVariable", "FloatVariable", "StringVariable", "Vector2Variable",
                                 "Vector3Variable", "Vector4Variable"})
            variables.push_back(name);
        types["Core::Variable"] = variables;
    }
    for (const auto& [qualified, classes] : types) {
        // The class key picks the one class whose fields apply, which keeps
        // a validator from trying every class (and an editor's messages to
        // the class meant).
        Json names = Json::array();
        Json choices = Json::array();
        for (const std::string& name : classes) {
            names.push_back(name);
            choices.push_back(Json{{"if", {{"properties", {{"class", {{"const", name}}}}}}},
                                   {"then", schemaRef(classDef(name))}});
        }
        // Each type definition requires "class", limits it to the listed names, and applies the
        // one class schema whose name matches. An empty class list gives an empty enum, which no
        // object can satisfy.
        defs[typeDef(qualified)] = Json{{"type", "object"},
                                        {"description", "an object of class " + qualified},
                                        {"required", {"class"}},
                                        {"properties", {{"class", {{"enum", names}}}}},
                                        {"allOf", choices}};
    }
    Json properties = propertiesUnder("", package.fields, package);
    // Added after the package's fields because additionalProperties refuses every other key, and a
    // file that names its schema through this key must still validate.
    properties["$schema"] = Json{{"type", "string"}, {"description", "the schema of this file; the packer ignores it"}};
    return Json{{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                {"$id", "https://zorvo.invalid/show.schema.json"},
                {"title", "Zorvo show"},
                {"description", "A show's JSON form, as zorvo-pack reads it."},
                {"type", "object"},
                {"properties", properties},
                {"additionalProperties", false},
                {"$defs", defs}};
}
