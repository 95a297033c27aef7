// UTF-8 text as the toolkit's controls take and give it.
#pragma once

#include <string>

namespace VSTGUI {

class UTF8String
{
public:
	// A null pointer gives an empty string instead of reaching the std::string constructor.
	UTF8String (const char* text = nullptr) : string (text ? text : "") {}
	UTF8String (std::string text) : string (std::move (text)) {}

	const std::string& getString () const { return string; }
	// data and get return the same NUL-terminated buffer, which stays valid until the string
	// changes or is destroyed.
	const char* data () const { return string.c_str (); }
	const char* get () const { return string.c_str (); }
	bool empty () const { return string.empty (); }
	operator const std::string& () const { return string; }
	bool operator== (const UTF8String& other) const { return string == other.string; }
	bool operator!= (const UTF8String& other) const { return string != other.string; }

private:
	std::string string;
};

} // namespace VSTGUI
