// A JSON document as a tree that keeps every object member in file order, repeated keys too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {

struct JsonNode
{
	enum class Kind
	{
		Null,
		Boolean,
		Number,
		String,
		Object,
		Array,
	};

	/** The first member with this key, or null (also for nodes that are no object). */
	const JsonNode* find (const std::string& key) const;
	/** The member's string value, or null when it is missing or no string. */
	const std::string* findString (const std::string& key) const;

	Kind kind {Kind::Null};
	// Strings carry their value, numbers their text, booleans "true" or "false".
	std::string text;
	std::vector<std::pair<std::string, JsonNode>> members;
	std::vector<JsonNode> items;
};

/** Nesting deeper than this refuses the document. */
constexpr size_t kMaxJsonDepth = 64;

/** Parses strict JSON; nothing when the text is malformed or nested too deep. */
std::optional<JsonNode> parseJsonTree (const uint8_t* data, size_t size);

} // namespace VSTGUI
