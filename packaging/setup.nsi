; The Windows setup program: kv QUILL for all users (administrator's rights) or just for the
; user who runs it (no administrator's rights), an entry in Windows' list of installed apps and
; an uninstaller that removes exactly what was installed.
; Built by scripts/make-setup.sh, which defines:
;   VERSION  the project's version, "2.0.0"
;   PAYLOAD  a folder with KV_QUILL.vst3, presets\, LICENSE, README.txt, manual.html
;   PRESETS  an include file that lists the factory presets (macro KV_PRESETS)
;   OUTFILE  the setup program to write
; Command line: /S silent, /ALLUSERS (the default) or /CURRENTUSER. Exit codes: 0 done,
; 1 cancelled, 2 failed or refused.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${PRESETS}"

!define PRODUCT "kv QUILL"
!define MAKER "Korvel Soft"
!define BUNDLE "KV_QUILL.vst3"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel Soft kv QUILL"
!define PRESET_FOLDER "VST3 Presets\${MAKER}\${PRODUCT}"
!define MANUAL_LINK "${PRODUCT} Manual.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${MAKER}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GPL-3.0-or-later"

; $AllUsers: 1 for all users, 0 just for the user. $Vst3Folder, $PresetFolder: where the bundle
; and the factory presets go ($INSTDIR takes the manual, LICENSE, read-me and uninstaller).
Var AllUsers
Var Vst3Folder
Var PresetFolder
Var ModeAll
Var ElevationDeclined
Var ModeMe

!define MUI_ABORTWARNING
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_LICENSE "${PAYLOAD}\LICENSE"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\manual.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the manual"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---- Shared by installer and uninstaller -----------------------------------------------------

; The mode from the command line: all users, unless /CURRENTUSER without /ALLUSERS (which a
; run again with administrator's rights adds to the user's command line).
!macro ReadMode UN
Function ${UN}ReadMode
	${GetParameters} $0
	StrCpy $AllUsers 1
	ClearErrors
	${GetOptions} $0 "/CURRENTUSER" $1
	${IfNot} ${Errors}
		ClearErrors
		${GetOptions} $0 "/ALLUSERS" $1
		${If} ${Errors}
			StrCpy $AllUsers 0
		${EndIf}
	${EndIf}
FunctionEnd
!macroend
!insertmacro ReadMode ""
!insertmacro ReadMode "un."

; The folders of the mode in $AllUsers (the uninstaller's $INSTDIR is where it lies).
!macro UseMode UN
Function ${UN}UseMode
	${If} $AllUsers = 1
		SetShellVarContext all
		StrCpy $Vst3Folder "$COMMONFILES64\VST3"
		StrCpy $PresetFolder "$APPDATA\${PRESET_FOLDER}" ; ProgramData for all users
		!if "${UN}" == ""
			StrCpy $INSTDIR "$PROGRAMFILES64\${MAKER}\${PRODUCT}"
		!endif
	${Else}
		SetShellVarContext current
		; FOLDERID_UserProgramFiles and FOLDERID_UserProgramFilesCommon
		GetKnownFolderPath $0 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
		${If} $0 == ""
			StrCpy $0 "$LOCALAPPDATA\Programs"
		${EndIf}
		GetKnownFolderPath $1 {BCBD3057-CA5C-4622-B42D-BC56DB0AE516}
		${If} $1 == ""
			StrCpy $1 "$0\Common"
		${EndIf}
		StrCpy $Vst3Folder "$1\VST3"
		StrCpy $PresetFolder "$DOCUMENTS\${PRESET_FOLDER}"
		!if "${UN}" == ""
			StrCpy $INSTDIR "$0\${MAKER}\${PRODUCT}"
		!endif
	${EndIf}
FunctionEnd
!macroend
!insertmacro UseMode ""
!insertmacro UseMode "un."

; For all users without administrator's rights: runs this program again with them (Windows asks
; for them) with the same command line and quits with its exit code. When the user declines,
; the silent program quits with 1 (cancelled); the wizard stays on its page.
!macro ElevateIfNeeded UN
Function ${UN}ElevateIfNeeded
	${If} $AllUsers <> 1
		Return
	${EndIf}
	UserInfo::GetAccountType
	Pop $0
	${If} $0 == "Admin"
		Return
	${EndIf}
	${GetParameters} $0
	ClearErrors
	${GetOptions} $0 "/ELEVATED" $1
	${IfNot} ${Errors}
		MessageBox MB_ICONSTOP "${PRODUCT} for all users needs administrator's rights. An install $\"just for me$\" (/CURRENTUSER) needs none." /SD IDOK
		SetErrorLevel 2
		Quit
	${EndIf}
	!if "${UN}" == "un."
		StrCpy $0 "$0 _?=$INSTDIR" ; where it runs from is a copy in the temporary folder
	!endif
	SetOutPath "$TEMP" ; not a folder this program may remove
	; SHELLEXECUTEINFOW (112 bytes, the padding of its 64-bit layout spelt out) with
	; SEE_MASK_NOCLOSEPROCESS, so that the process can be waited for; hProcess is the last field.
	System::Call '*(i 112, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w "/ALLUSERS /ELEVATED $0", w "$TEMP", i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p.r1'
	System::Call 'shell32::ShellExecuteExW(p r1) i.r2 ?e'
	Pop $5 ; the last error: 1223 when the user declined
	StrCpy $4 2
	${If} $2 <> 0
		System::Call '*$1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p.r3)'
		System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
		System::Call 'kernel32::GetExitCodeProcess(p r3, *i.r4)'
		System::Call 'kernel32::CloseHandle(p r3)'
	${ElseIf} $5 = 1223
		StrCpy $4 1
		${IfNot} ${Silent}
			System::Free $1
			StrCpy $ElevationDeclined 1
			Return
		${EndIf}
	${EndIf}
	System::Free $1
	SetErrorLevel $4
	Quit
FunctionEnd
!macroend
!insertmacro ElevateIfNeeded ""
!insertmacro ElevateIfNeeded "un."

; ---- Installer -------------------------------------------------------------------------------

; A 64-bit program: a 32-bit Windows refuses to start it with its own message.
Function .onInit
	Call ReadMode
	Call UseMode
	${If} ${Silent}
		Call ElevateIfNeeded
	${EndIf}
FunctionEnd

; Licence and mode were shown before the program ran again with administrator's rights.
Function SkipWhenElevated
	${GetParameters} $0
	ClearErrors
	${GetOptions} $0 "/ELEVATED" $1
	${IfNot} ${Errors}
		Abort
	${EndIf}
FunctionEnd

Function ModePage
	Call SkipWhenElevated
	!insertmacro MUI_HEADER_TEXT "Choose users" "Who will use ${PRODUCT} on this computer?"
	nsDialogs::Create 1018
	Pop $0
	${NSD_CreateRadioButton} 0 0u 100% 12u "&Anyone who uses this computer (asks for administrator's rights)"
	Pop $ModeAll
	${NSD_CreateLabel} 12u 14u 95% 24u "The plug-in into $COMMONFILES64\VST3, the factory presets into ProgramData's VST3 Presets."
	Pop $0
	${NSD_CreateRadioButton} 0 44u 100% 12u "&Just for me (no administrator's rights)"
	Pop $ModeMe
	${NSD_CreateLabel} 12u 58u 95% 24u "The plug-in into your own VST3 folder in AppData\Local\Programs\Common, the factory presets into your Documents' VST3 Presets."
	Pop $0
	${If} $AllUsers = 1
		${NSD_Check} $ModeAll
	${Else}
		${NSD_Check} $ModeMe
	${EndIf}
	nsDialogs::Show
FunctionEnd

Function ModePageLeave
	${NSD_GetState} $ModeAll $0
	${If} $0 = ${BST_CHECKED}
		StrCpy $AllUsers 1
	${Else}
		StrCpy $AllUsers 0
	${EndIf}
	Call UseMode
	StrCpy $ElevationDeclined 0
	Call ElevateIfNeeded
	${If} $ElevationDeclined = 1
		Abort ; back to the choice
	${EndIf}
FunctionEnd

; An earlier install in this mode: its uninstaller removes what it installed except the bundle,
; which is replaced below in one step.
Function RemoveEarlierInstall
	${If} $AllUsers = 1
		ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
		StrCpy $1 "/ALLUSERS"
	${Else}
		ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
		StrCpy $1 "/CURRENTUSER"
	${EndIf}
	${If} $0 == ""
	${OrIfNot} ${FileExists} "$0\uninstall.exe"
		Return
	${EndIf}
	DetailPrint "Removing the earlier version from $0"
	; _?= runs the uninstaller in place and waits for it; it then leaves itself behind.
	ExecWait '"$0\uninstall.exe" /S $1 /KEEPBUNDLE _?=$0'
	Delete "$0\uninstall.exe"
	RMDir "$0"
FunctionEnd

!macro InstallPreset NAME
	File "/oname=$PresetFolder\${NAME}" "${PAYLOAD}\presets\${NAME}"
!macroend

!macro WriteUninstallEntry ROOT OPTION
	WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
	WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
	WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
	WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
	WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" ${OPTION}'
	WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" ${OPTION} /S'
	WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
	WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" $0
	WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
	WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
!macroend

Section "kv QUILL" MainSection
	SectionIn RO
	SetOverwrite on
	; The new bundle beside the old one first.
	RMDir /r "$Vst3Folder\${BUNDLE}.new"
	SetOutPath "$Vst3Folder\${BUNDLE}.new"
	File /r "${PAYLOAD}\${BUNDLE}\*.*"
	SetOutPath "$TEMP"

	Call RemoveEarlierInstall

	CreateDirectory "$PresetFolder"
	!insertmacro KV_PRESETS InstallPreset

	SetOutPath "$INSTDIR"
	File "/oname=manual.html" "${PAYLOAD}\manual.html"
	File "/oname=LICENSE.txt" "${PAYLOAD}\LICENSE"
	File "/oname=README.txt" "${PAYLOAD}\README.txt"
	WriteUninstaller "$INSTDIR\uninstall.exe"
	CreateShortcut "$SMPROGRAMS\${MANUAL_LINK}" "$INSTDIR\manual.html"
	SetOutPath "$TEMP"

	; The bundle replaced in one step: a host scanning now finds the old one or the new one.
	RMDir /r "$Vst3Folder\${BUNDLE}.old"
	${If} ${FileExists} "$Vst3Folder\${BUNDLE}\*.*"
		Rename "$Vst3Folder\${BUNDLE}" "$Vst3Folder\${BUNDLE}.old"
	${EndIf}
	ClearErrors
	Rename "$Vst3Folder\${BUNDLE}.new" "$Vst3Folder\${BUNDLE}"
	${If} ${Errors}
		DetailPrint "Could not move the plug-in into $Vst3Folder\${BUNDLE}"
		SetErrorLevel 2
		Abort
	${EndIf}
	RMDir /r "$Vst3Folder\${BUNDLE}.old"

	; What was installed, in KB: the section's files and the uninstaller.
	SectionGetSize ${MainSection} $0
	${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $1 $2 $3
	IntOp $0 $0 + $1
	${If} $AllUsers = 1
		!insertmacro WriteUninstallEntry HKLM "/ALLUSERS"
	${Else}
		!insertmacro WriteUninstallEntry HKCU "/CURRENTUSER"
	${EndIf}
SectionEnd

; ---- Uninstaller -----------------------------------------------------------------------------

Function un.onInit
	Call un.ReadMode
	Call un.UseMode
	Call un.ElevateIfNeeded
FunctionEnd

!macro DeletePreset NAME
	Delete "$PresetFolder\${NAME}"
!macroend

; Exactly what the installer wrote; presets the user saved stay, and so do the folders that
; hold them. /KEEPBUNDLE (from a newer version's setup) leaves the bundle for it to replace.
Section "Uninstall"
	SetOutPath "$TEMP" ; not a folder it removes
	${GetParameters} $0
	ClearErrors
	${GetOptions} $0 "/KEEPBUNDLE" $1
	${If} ${Errors}
		RMDir /r "$Vst3Folder\${BUNDLE}"
		RMDir "$Vst3Folder"
	${EndIf}

	!insertmacro KV_PRESETS DeletePreset
	RMDir "$PresetFolder"
	${GetParent} "$PresetFolder" $1
	RMDir "$1"
	${GetParent} "$1" $1
	RMDir "$1"

	Delete "$SMPROGRAMS\${MANUAL_LINK}"
	Delete "$INSTDIR\manual.html"
	Delete "$INSTDIR\LICENSE.txt"
	Delete "$INSTDIR\README.txt"
	Delete "$INSTDIR\uninstall.exe"
	RMDir "$INSTDIR"
	${GetParent} "$INSTDIR" $1
	RMDir "$1"

	${If} $AllUsers = 1
		DeleteRegKey HKLM "${UNINSTALL_KEY}"
	${Else}
		DeleteRegKey HKCU "${UNINSTALL_KEY}"
	${EndIf}
SectionEnd
