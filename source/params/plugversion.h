// The version texts, made from the project's one version number: the build defines
// KV_VERSION_MAJOR, KV_VERSION_MINOR and KV_VERSION_PATCH (from CMakeLists.txt) for the files
// that show it. Plain macros, so that the Windows resource compiler reads this file as well.
#ifndef KV_PLUGVERSION_H
#define KV_PLUGVERSION_H

#define KV_STRINGIFY_(x) #x
#define KV_STRINGIFY(x) KV_STRINGIFY_ (x)

/** "2.0.0": the about text's, the moduleinfo's and the version resource's strings. */
#define KV_VERSION_TEXT \
	KV_STRINGIFY (KV_VERSION_MAJOR) "." KV_STRINGIFY (KV_VERSION_MINOR) "." KV_STRINGIFY (KV_VERSION_PATCH)
/** "2.0.0.0": the class records' version. */
#define KV_CLASS_VERSION_TEXT KV_VERSION_TEXT ".0"

#endif
