/*
 * Implements the factory. Each registered class is stored once as a ClassEntry that holds both an
 * 8-bit PClassInfo2 and a UTF-16 PClassInfoW, so every info query copies from a stored record
 * without converting. The registration overloads fill in whichever form they were not given. The
 * index-based queries go through entryAt, and createInstance scans the entries for the class ID
 * and calls that entry's create function.
 */
#include "public.sdk/source/main/pluginfactory.h"

#include "base/source/fstring.h"
#include "pluginterfaces/base/funknown.h"

#include <cstring>
#include <new>

namespace Steinberg {

IPluginFactory* gPluginFactory = nullptr;

namespace {

// UTF-16 record text to UTF-8.
template <size_t N>
void toUtf8 (char8 (&destination)[N], const char16* source)
{
	// Converts through String to UTF-8 and copies at most N-1 bytes, then writes the terminator so
	// that a long name is cut short but stays terminated.
	String text (source);
	text.toMultiByte (kCP_Utf8);
	text.copyTo8 (destination, 0, N - 1);
	destination[N - 1] = 0;
}

} // namespace

CPluginFactory::CPluginFactory (const PFactoryInfo& info) : factoryInfo (info)
{
}

CPluginFactory::~CPluginFactory ()
{
	// Clears the global only if it points at this factory, so destroying any other factory leaves
	// the published one in place.
	if (gPluginFactory == this)
		gPluginFactory = nullptr;
}

bool CPluginFactory::registerClass (const PClassInfo* info, CreateFunction createFunc, void* context)
{
	if (!info || !createFunc)
		return false;
	// Fields that PClassInfo lacks (flags, subcategories, vendor and versions) keep whatever
	// values PClassInfo2 is constructed with; the record then goes through the PClassInfo2
	// overload.
	PClassInfo2 info2;
	memcpy (info2.cid, info->cid, sizeof (TUID));
	info2.cardinality = info->cardinality;
	strncpy8 (info2.category, info->category, PClassInfo::kCategorySize);
	strncpy8 (info2.name, info->name, PClassInfo::kNameSize);
	return registerClass (&info2, createFunc, context);
}

bool CPluginFactory::registerClass (const PClassInfo2* info, CreateFunction createFunc, void* context)
{
	if (!info || !createFunc)
		return false;
	ClassEntry entry {*info, {}, createFunc, context};
	// The UTF-16 record is derived from the 8-bit one, so both forms describe the same class.
	entry.info16.fromAscii (*info);
	// Duplicates are not rejected; createInstance scans in order, so the first entry registered
	// with a given ID is the one used.
	classes.push_back (entry);
	return true;
}

bool CPluginFactory::registerClass (const PClassInfoW* info, CreateFunction createFunc, void* context)
{
	if (!info || !createFunc)
		return false;
	ClassEntry entry {{}, *info, createFunc, context};
	PClassInfo2& info8 = entry.info8;
	memcpy (info8.cid, info->cid, sizeof (TUID));
	info8.cardinality = info->cardinality;
	strncpy8 (info8.category, info->category, PClassInfo::kCategorySize);
	toUtf8 (info8.name, info->name);
	info8.classFlags = info->classFlags;
	strncpy8 (info8.subCategories, info->subCategories, PClassInfo2::kSubCategoriesSize);
	toUtf8 (info8.vendor, info->vendor);
	toUtf8 (info8.version, info->version);
	toUtf8 (info8.sdkVersion, info->sdkVersion);
	classes.push_back (entry);
	return true;
}

bool CPluginFactory::isClassRegistered (const FUID& cid) const
{
	for (const auto& entry : classes)
		if (cid == FUID::fromTUID (entry.info8.cid))
			return true;
	return false;
}

void CPluginFactory::removeAllClasses ()
{
	classes.clear ();
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt (int32 index) const
{
	// An index outside 0..count-1 yields null, which every getClassInfo variant turns into
	// kInvalidArgument.
	if (index < 0 || index >= static_cast<int32> (classes.size ()))
		return nullptr;
	return &classes[static_cast<size_t> (index)];
}

tresult PLUGIN_API CPluginFactory::queryInterface (const TUID _iid, void** obj)
{
	QUERY_INTERFACE (_iid, obj, IPluginFactory::iid, IPluginFactory)
	QUERY_INTERFACE (_iid, obj, IPluginFactory2::iid, IPluginFactory2)
	QUERY_INTERFACE (_iid, obj, IPluginFactory3::iid, IPluginFactory3)
	QUERY_INTERFACE (_iid, obj, FUnknown::iid, IPluginFactory)
	*obj = nullptr;
	return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef ()
{
	return static_cast<uint32> (FUnknownPrivate::atomicAdd (refCount, 1));
}

uint32 PLUGIN_API CPluginFactory::release ()
{
	const int32 remaining = FUnknownPrivate::atomicAdd (refCount, -1);
	// The count starts at 1, so a single release by the creator with no other references deletes
	// the factory.
	if (remaining == 0)
	{
		delete this;
		return 0;
	}
	return static_cast<uint32> (remaining);
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo (PFactoryInfo* info)
{
	if (!info)
		return kInvalidArgument;
	memcpy (info, &factoryInfo, sizeof (PFactoryInfo));
	return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses ()
{
	return static_cast<int32> (classes.size ());
}

tresult PLUGIN_API CPluginFactory::getClassInfo (int32 index, PClassInfo* info)
{
	const ClassEntry* entry = entryAt (index);
	if (!info || !entry)
		return kInvalidArgument;
	memcpy (info->cid, entry->info8.cid, sizeof (TUID));
	info->cardinality = entry->info8.cardinality;
	strncpy8 (info->category, entry->info8.category, PClassInfo::kCategorySize);
	strncpy8 (info->name, entry->info8.name, PClassInfo::kNameSize);
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
	const ClassEntry* entry = entryAt (index);
	if (!info || !entry)
		return kInvalidArgument;
	memcpy (info, &entry->info8, sizeof (PClassInfo2));
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
	const ClassEntry* entry = entryAt (index);
	if (!info || !entry)
		return kInvalidArgument;
	memcpy (info, &entry->info16, sizeof (PClassInfoW));
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance (FIDString cid, FIDString _iid, void** obj)
{
	if (!obj)
		return kInvalidArgument;
	*obj = nullptr;
	if (!cid || !_iid)
		return kInvalidArgument;

	for (const auto& entry : classes)
	{
		if (memcmp (entry.info8.cid, cid, sizeof (TUID)) != 0)
			continue;
		// By the FUnknown convention, queryInterface adds the caller's reference and this release
		// drops the creator's. On success the caller holds the object; on failure the release is
		// the last one.
		FUnknown* instance = entry.createFunc (entry.context);
		if (!instance)
			return kNoInterface;
		const tresult result = instance->queryInterface (_iid, obj);
		instance->release ();
		if (result == kResultOk)
			return kResultOk;
		*obj = nullptr;
		// The search stops at the first matching ID even when that class lacks the interface.
		return kNoInterface;
	}
	return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext (FUnknown* /*context*/)
{
	// The host context is ignored, so hosts get kNotImplemented.
	return kNotImplemented;
}

} // namespace Steinberg
