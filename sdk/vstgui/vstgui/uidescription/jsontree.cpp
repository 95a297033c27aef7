/*
 * Turns a byte buffer of JSON into a JsonNode tree by feeding nlohmann's SAX parser into
 * TreeBuilder, which keeps a stack of pointers to the open objects and arrays and places each new
 * value into the innermost one. An object key is held until the next value arrives and is then
 * paired with it, so repeated keys become separate members in file order. A parse error, a thrown
 * exception or nesting past kMaxJsonDepth yields no tree.
 */
#include "vstgui/uidescription/jsontree.h"

#include <nlohmann/json.hpp>

namespace VSTGUI {
namespace {

// Builds the tree from nlohmann's SAX events, which report every member even when keys repeat.
class TreeBuilder
{
public:
	using json = nlohmann::json;

	bool null () { return addValue (JsonNode::Kind::Null, {}); }
	bool boolean (bool value) { return addValue (JsonNode::Kind::Boolean, value ? "true" : "false"); }
	bool number_integer (json::number_integer_t value)
	{
		return addValue (JsonNode::Kind::Number, std::to_string (value));
	}
	bool number_unsigned (json::number_unsigned_t value)
	{
		return addValue (JsonNode::Kind::Number, std::to_string (value));
	}
	// Keeps the number as spelled in the file, so "1.50" stays "1.50"; integers are instead
	// rewritten by std::to_string.
	bool number_float (json::number_float_t, const json::string_t& text)
	{
		return addValue (JsonNode::Kind::Number, text);
	}
	bool string (json::string_t& value) { return addValue (JsonNode::Kind::String, std::move (value)); }
	bool binary (json::binary_t&) { return false; }
	bool start_object (std::size_t) { return open (JsonNode::Kind::Object); }
	bool end_object () { return close (); }
	bool start_array (std::size_t) { return open (JsonNode::Kind::Array); }
	bool end_array () { return close (); }
	bool key (json::string_t& name)
	{
		pendingKey = std::move (name);
		return true;
	}
	// Returning false stops sax_parse, which then reports failure, so malformed text never
	// produces a partial tree.
	bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

	// done is set only when the top-level value is complete, so an interrupted parse gives
	// nothing.
	std::optional<JsonNode> result () { return done ? std::optional<JsonNode> (std::move (root)) : std::nullopt; }

private:
	// Appends a node to the open container (or makes it the root) and returns it.
	JsonNode* place (JsonNode node)
	{
		if (stack.empty ())
		{
			root = std::move (node);
			return &root;
		}
		JsonNode& parent = *stack.back ();
		if (parent.kind == JsonNode::Kind::Object)
		{
			// Consumes the key delivered just before this value; clearing it leaves the moved-from
			// string empty for the next member.
			parent.members.emplace_back (std::move (pendingKey), std::move (node));
			pendingKey.clear ();
			return &parent.members.back ().second;
		}
		parent.items.push_back (std::move (node));
		return &parent.items.back ();
	}
	bool addValue (JsonNode::Kind kind, std::string text)
	{
		JsonNode node;
		node.kind = kind;
		node.text = std::move (text);
		place (std::move (node));
		if (stack.empty ())
			done = true;
		return true;
	}
	bool open (JsonNode::Kind kind)
	{
		// The stack holds every open container, so with the limit at 64 the 64th nested array
		// still opens (size 63) and the 65th makes the parse fail.
		if (stack.size () >= kMaxJsonDepth)
			return false;
		JsonNode node;
		node.kind = kind;
		// Members and items are appended only to the innermost open node, so the pointers to
		// the outer ones stay valid.
		stack.push_back (place (std::move (node)));
		return true;
	}
	bool close ()
	{
		stack.pop_back ();
		if (stack.empty ())
			done = true;
		return true;
	}

	JsonNode root;
	std::vector<JsonNode*> stack;
	std::string pendingKey;
	bool done {false};
};

} // namespace

const JsonNode* JsonNode::find (const std::string& key) const
{
	for (const auto& member : members)
		if (member.first == key)
			return &member.second;
	return nullptr;
}

const std::string* JsonNode::findString (const std::string& key) const
{
	const JsonNode* node = find (key);
	return node && node->kind == Kind::String ? &node->text : nullptr;
}

std::optional<JsonNode> parseJsonTree (const uint8_t* data, size_t size)
{
	if (!data || size == 0)
		return std::nullopt;
	TreeBuilder builder;
	try
	{
		if (!nlohmann::json::sax_parse (data, data + size, &builder))
			return std::nullopt;
	}
	catch (const std::exception&)
	{
		return std::nullopt;
	}
	return builder.result ();
}

} // namespace VSTGUI
