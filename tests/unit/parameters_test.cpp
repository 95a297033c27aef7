#include "params/parameters.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

TEST (ParameterTable, IdentifiersAreTheBandLayoutWithoutShelfQ)
{
	std::set<ParamID> ids;
	for (const auto& entry : parameterTable ())
		ids.insert (entry.id);
	EXPECT_EQ (ids.size (), kNumParameters);
	for (ParamID id = 0; id <= 27; ++id)
		EXPECT_EQ (ids.count (id) == 1, id != 5 && id != 25 && id <= 26) << "id " << id;
	EXPECT_EQ (findParameter (5), nullptr);
	EXPECT_EQ (findParameter (25), nullptr);
	EXPECT_EQ (findParameter (27), nullptr);
}

TEST (ParameterTable, RegistrationOrderAndFlags)
{
	const auto& table = parameterTable ();
	EXPECT_EQ (std::u16string (table[0].title), u"Bypass");
	EXPECT_EQ (table[0].flags, 65537);
	EXPECT_EQ (std::u16string (table[4].title), u"Freq_LF");
	EXPECT_EQ (std::u16string (table[5].title), u"ChanStatus_LF");
	EXPECT_EQ (std::u16string (table[24].title), u"ChanStatus_HF");
	for (size_t i = 1; i < table.size (); ++i)
	{
		EXPECT_EQ (table[i].flags, 1) << i;
		EXPECT_LT (table[i - 1].id, table[i].id);
	}
}

} // namespace
} // namespace kv
