// The Windows watch: a counting stub in every entry of the plug-in module's import address
// table. Whatever the module calls outside itself passes through that table: its own code's
// calls and those of the runtime linked into it statically (libstdc++, winpthreads, libgcc's
// emulated thread-local storage), which reach the system only through the module's imports. A
// stub saves the registers that carry arguments, counts the call when the calling thread is
// the armed one, restores them and jumps to the imported function, so that a function of any
// signature receives its arguments, its stack and its return address untouched.
#include "importwatch.h"
#include "watch.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kvrt {

namespace {

struct Import
{
	char name[96];  // "dll!function", or "dll!#ordinal"
	ImportKind kind;
	IMAGE_THUNK_DATA64* entry;
	uintptr_t target;
	std::atomic<unsigned long> calls;
	std::atomic<uintptr_t> firstCaller;
};

// Static storage: the module's thread and process detach still call through the stubs after
// the check's own objects are gone, and nothing here may need a destructor.
constexpr size_t kMaxImports = 4096;
Import imports[kMaxImports];
size_t importCount = 0;
size_t dataImportCount = 0;
std::atomic<DWORD> armedThread {0};
constexpr long kNone = -1;
std::atomic<long> firstViolations[kCategoryCount] = {{kNone}, {kNone}, {kNone}, {kNone}};

struct WatchedModule
{
	uintptr_t base = 0;
	uintptr_t end = 0;
	uintptr_t preferredBase = 0;
	char file[MAX_PATH] = {};
} watched;

/** GetCurrentThreadId's own read of the thread's information block, without the call: the
    counter calls no import, so it can watch the module it is linked into as well. */
DWORD currentThreadId ()
{
	DWORD id;
	__asm__ ("movl %%gs:0x48, %0" : "=r"(id));
	return id;
}

/** Called by every stub with the import's index and the caller's return address. */
void countImportCall (uint32_t index, uintptr_t caller)
{
	if (currentThreadId () != armedThread.load (std::memory_order_relaxed))
		return;
	Import& import = imports[index];
	if (import.calls.fetch_add (1, std::memory_order_relaxed) != 0)
		return;
	import.firstCaller.store (caller, std::memory_order_relaxed);
	if (import.kind != ImportKind::allowed)
	{
		long none = kNone;
		firstViolations[static_cast<int> (import.kind)].compare_exchange_strong (
		    none, static_cast<long> (index), std::memory_order_relaxed);
	}
}

// The stub, in x86-64 machine code. On entry [rsp] holds the caller's return address and rsp
// is 8 past a 16-byte boundary. It pushes every volatile general register (rcx, rdx, r8 and r9
// carry arguments; rax and r10 carry hidden ones in some conventions), keeps xmm0 to xmm5 (the
// floating-point arguments) below them, calls countImportCall (index, return address) with
// the 32 bytes of shadow space the calling convention asks for, restores everything and jumps
// through the 8-byte address that follows the code: the stack and rsp are as the caller left
// them, so stack arguments and the return address reach the import unchanged.
constexpr uint8_t kStubSaves[] = {
    0x50,                                      // push rax
    0x51,                                      // push rcx
    0x52,                                      // push rdx
    0x41, 0x50,                                // push r8
    0x41, 0x51,                                // push r9
    0x41, 0x52,                                // push r10
    0x41, 0x53,                                // push r11
    0x48, 0x81, 0xEC, 0x80, 0x00, 0x00, 0x00,  // sub rsp, 0x80 (shadow space, xmm0-5)
    0xF3, 0x0F, 0x7F, 0x44, 0x24, 0x20,        // movdqu [rsp+0x20], xmm0
    0xF3, 0x0F, 0x7F, 0x4C, 0x24, 0x30,        // movdqu [rsp+0x30], xmm1
    0xF3, 0x0F, 0x7F, 0x54, 0x24, 0x40,        // movdqu [rsp+0x40], xmm2
    0xF3, 0x0F, 0x7F, 0x5C, 0x24, 0x50,        // movdqu [rsp+0x50], xmm3
    0xF3, 0x0F, 0x7F, 0x64, 0x24, 0x60,        // movdqu [rsp+0x60], xmm4
    0xF3, 0x0F, 0x7F, 0x6C, 0x24, 0x70,        // movdqu [rsp+0x70], xmm5
    0x48, 0x8B, 0x94, 0x24, 0xB8, 0x00, 0x00, 0x00,  // mov rdx, [rsp+0xB8] (return address)
    0xB9,                                      // mov ecx, imm32 (the index follows)
};
constexpr uint8_t kStubCall[] = {
    0x48, 0xB8,  // mov rax, imm64 (countImportCall follows)
};
constexpr uint8_t kStubRestores[] = {
    0xFF, 0xD0,                                // call rax
    0xF3, 0x0F, 0x6F, 0x44, 0x24, 0x20,        // movdqu xmm0, [rsp+0x20]
    0xF3, 0x0F, 0x6F, 0x4C, 0x24, 0x30,        // movdqu xmm1, [rsp+0x30]
    0xF3, 0x0F, 0x6F, 0x54, 0x24, 0x40,        // movdqu xmm2, [rsp+0x40]
    0xF3, 0x0F, 0x6F, 0x5C, 0x24, 0x50,        // movdqu xmm3, [rsp+0x50]
    0xF3, 0x0F, 0x6F, 0x64, 0x24, 0x60,        // movdqu xmm4, [rsp+0x60]
    0xF3, 0x0F, 0x6F, 0x6C, 0x24, 0x70,        // movdqu xmm5, [rsp+0x70]
    0x48, 0x81, 0xC4, 0x80, 0x00, 0x00, 0x00,  // add rsp, 0x80
    0x41, 0x5B,                                // pop r11
    0x41, 0x5A,                                // pop r10
    0x41, 0x59,                                // pop r9
    0x41, 0x58,                                // pop r8
    0x5A,                                      // pop rdx
    0x59,                                      // pop rcx
    0x58,                                      // pop rax
    0xFF, 0x25, 0x00, 0x00, 0x00, 0x00,        // jmp [rip] (the import's address follows)
};
constexpr size_t kStubLength = sizeof kStubSaves + 4 + sizeof kStubCall + 8 + sizeof kStubRestores + 8;
constexpr size_t kStubStride = (kStubLength + 15) & ~size_t (15);

void writeStub (uint8_t* at, uint32_t index, uintptr_t target)
{
	const auto append = [&at] (const void* bytes, size_t count) {
		std::memcpy (at, bytes, count);
		at += count;
	};
	const uintptr_t counter = reinterpret_cast<uintptr_t> (&countImportCall);
	append (kStubSaves, sizeof kStubSaves);
	append (&index, sizeof index);
	append (kStubCall, sizeof kStubCall);
	append (&counter, sizeof counter);
	append (kStubRestores, sizeof kStubRestores);
	append (&target, sizeof target);
}

bool isCode (uintptr_t address)
{
	MEMORY_BASIC_INFORMATION region {};
	if (VirtualQuery (reinterpret_cast<const void*> (address), &region, sizeof region) == 0)
		return false;
	return (region.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
	                          PAGE_EXECUTE_WRITECOPY)) != 0;
}

bool fail (std::string& error, const std::string& message)
{
	error = std::string (watched.file) + ": " + message;
	return false;
}

/** Reads the module's import descriptors into imports[]. Data imports (a variable of another
    DLL, read through the table rather than called) keep their entries. */
bool readImports (uint8_t* base, const IMAGE_NT_HEADERS64& headers, std::string& error)
{
	const auto& directories = headers.OptionalHeader.DataDirectory;
	if (directories[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size != 0)
		return fail (error, "delay-loaded imports are not watched");
	const IMAGE_DATA_DIRECTORY& table = directories[IMAGE_DIRECTORY_ENTRY_IMPORT];
	if (table.Size == 0)
		return true;
	for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*> (base + table.VirtualAddress);
	     dll->Name != 0; ++dll)
	{
		const char* dllName = reinterpret_cast<const char*> (base + dll->Name);
		if (dll->OriginalFirstThunk == 0)
			return fail (error, std::string ("the imports of ") + dllName + " have no name table");
		auto* names = reinterpret_cast<IMAGE_THUNK_DATA64*> (base + dll->OriginalFirstThunk);
		auto* entries = reinterpret_cast<IMAGE_THUNK_DATA64*> (base + dll->FirstThunk);
		for (; names->u1.AddressOfData != 0; ++names, ++entries)
		{
			if (importCount == kMaxImports)
				return fail (error, "more imports than the watch holds");
			Import& import = imports[importCount];
			char function[64];
			if (IMAGE_SNAP_BY_ORDINAL64 (names->u1.Ordinal))
				std::snprintf (function, sizeof function, "#%u",
				               static_cast<unsigned> (IMAGE_ORDINAL64 (names->u1.Ordinal)));
			else
				std::snprintf (function, sizeof function, "%s",
				               reinterpret_cast<IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData)->Name);
			std::snprintf (import.name, sizeof import.name, "%s!%s", dllName, function);
			import.kind = importKind (function);
			import.entry = entries;
			import.target = static_cast<uintptr_t> (entries->u1.Function);
			if (isCode (import.target))
				++importCount;
			else
				++dataImportCount;
		}
	}
	return true;
}

bool patchImports (std::string& error)
{
	if (importCount == 0)
		return true;
	const size_t size = importCount * kStubStride;
	auto* stubs = static_cast<uint8_t*> (VirtualAlloc (nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
	if (!stubs)
		return fail (error, "no memory for the stubs");
	for (size_t i = 0; i < importCount; ++i)
		writeStub (stubs + i * kStubStride, static_cast<uint32_t> (i), imports[i].target);
	DWORD previous = 0;
	if (!VirtualProtect (stubs, size, PAGE_EXECUTE_READ, &previous))
		return fail (error, "the stubs cannot be made executable");
	FlushInstructionCache (GetCurrentProcess (), stubs, size);
	for (size_t i = 0; i < importCount; ++i)
	{
		IMAGE_THUNK_DATA64* entry = imports[i].entry;
		if (!VirtualProtect (entry, sizeof *entry, PAGE_READWRITE, &previous))
			return fail (error, std::string ("the import table entry of ") + imports[i].name + " cannot be written");
		entry->u1.Function = reinterpret_cast<uintptr_t> (stubs + i * kStubStride);
		VirtualProtect (entry, sizeof *entry, previous, &previous);
	}
	return true;
}

/** "module+0xoffset" for an address inside a loaded module, with the watched module's
    address as addr2line reads it from the file (its preferred base). */
std::string describeCaller (uintptr_t caller)
{
	char text[MAX_PATH + 96];
	if (caller >= watched.base && caller < watched.end)
	{
		const uintptr_t offset = caller - watched.base;
		std::snprintf (text, sizeof text, "%s+0x%llx (addr2line 0x%llx)", watched.file,
		               static_cast<unsigned long long> (offset),
		               static_cast<unsigned long long> (watched.preferredBase + offset));
		return text;
	}
	HMODULE module = nullptr;
	char path[MAX_PATH] = "?";
	if (GetModuleHandleExA (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
	                        reinterpret_cast<LPCSTR> (caller), &module))
		GetModuleFileNameA (module, path, sizeof path);
	const char* name = std::strrchr (path, '\\') ? std::strrchr (path, '\\') + 1 : path;
	std::snprintf (text, sizeof text, "%s+0x%llx", name,
	               static_cast<unsigned long long> (caller - reinterpret_cast<uintptr_t> (module)));
	return text;
}

} // namespace

bool watchModule (const void* addressInModule, std::string& error)
{
	HMODULE module = nullptr;
	if (!GetModuleHandleExA (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
	                         static_cast<LPCSTR> (addressInModule), &module))
	{
		error = "the plug-in's module cannot be found";
		return false;
	}
	char path[MAX_PATH] = {};
	GetModuleFileNameA (module, path, sizeof path);
	const char* file = std::strrchr (path, '\\') ? std::strrchr (path, '\\') + 1 : path;
	std::snprintf (watched.file, sizeof watched.file, "%s", file);

	auto* base = reinterpret_cast<uint8_t*> (module);
	const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
	const auto& headers = *reinterpret_cast<const IMAGE_NT_HEADERS64*> (base + dos.e_lfanew);
	if (dos.e_magic != IMAGE_DOS_SIGNATURE || headers.Signature != IMAGE_NT_SIGNATURE ||
	    headers.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
		return fail (error, "not a 64-bit PE image");
	watched.base = reinterpret_cast<uintptr_t> (base);
	watched.end = watched.base + headers.OptionalHeader.SizeOfImage;
	watched.preferredBase = static_cast<uintptr_t> (headers.OptionalHeader.ImageBase);
	return readImports (base, headers, error) && patchImports (error);
}

void setArmed (bool armed)
{
	armedThread.store (armed ? currentThreadId () : 0, std::memory_order_relaxed);
}

unsigned long violationCount (Category category)
{
	unsigned long count = 0;
	for (size_t i = 0; i < importCount; ++i)
		if (imports[i].kind == static_cast<ImportKind> (category))
			count += imports[i].calls.load (std::memory_order_relaxed);
	return count;
}

unsigned long armedCalls (const char* function)
{
	unsigned long count = 0;
	for (size_t i = 0; i < importCount; ++i)
	{
		const char* name = std::strchr (imports[i].name, '!') + 1;
		if (std::strcmp (name, function) == 0)
			count += imports[i].calls.load (std::memory_order_relaxed);
	}
	return count;
}

void printViolations ()
{
	for (int i = 0; i < kCategoryCount; ++i)
	{
		const auto category = static_cast<Category> (i);
		const unsigned long count = violationCount (category);
		const long first = firstViolations[i].load (std::memory_order_relaxed);
		std::printf ("%-12s %lu%s%s\n", categoryName (category), count, count ? ", first: " : "",
		             first == kNone ? "" : imports[first].name);
	}
	std::printf ("%zu imported functions of %s watched (%zu imported variables left alone); "
	             "called while armed:\n",
	             importCount, watched.file, dataImportCount);
	for (size_t i = 0; i < importCount; ++i)
	{
		const Import& import = imports[i];
		const unsigned long calls = import.calls.load (std::memory_order_relaxed);
		if (calls == 0)
			continue;
		const bool allowed = import.kind == ImportKind::allowed;
		std::printf ("  %-12s %-40s %8lu  first from %s\n",
		             allowed ? "allowed" : categoryName (static_cast<Category> (import.kind)), import.name,
		             calls, describeCaller (import.firstCaller.load (std::memory_order_relaxed)).c_str ());
	}
}

} // namespace kvrt
