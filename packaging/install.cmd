@echo off
rem Installs kv QUILL where Windows VST3 hosts look for it: the bundle into
rem %COMMONPROGRAMFILES%\VST3 and the factory presets, for every user of the machine, into
rem %PROGRAMDATA%\VST3 Presets\Korvel Soft\kv QUILL (both need administrator's rights). The
rem users' own Documents\VST3 Presets stay theirs.
rem   install.cmd              installs, replacing an earlier install
rem   install.cmd /uninstall   removes the bundle and the factory presets, nothing else
setlocal EnableExtensions
set "here=%~dp0"
set "bundle=KV_QUILL.vst3"
rem The 64-bit Common Files folder, also when this runs in a 32-bit command prompt.
set "common=%COMMONPROGRAMFILES%"
if defined CommonProgramW6432 set "common=%CommonProgramW6432%"
set "vst3=%common%\VST3"

set "programdata=%ProgramData%"
if not defined programdata set "programdata=%ALLUSERSPROFILE%"
set "maker=%programdata%\VST3 Presets\Korvel Soft"
set "presets=%maker%\kv QUILL"

if /i "%~1"=="/uninstall" goto uninstall
if not "%~1"=="" goto usage
if not exist "%here%%bundle%\Contents\x86_64-win\KV_QUILL.vst3" (
  echo install.cmd: no %bundle% beside this script; unpack the whole archive first.
  exit /b 1
)

rem The new bundle is copied beside the old one and renamed into place. Every step is checked
rem on a line of its own: "if ... command || goto" is read differently by different cmd.exe.
if not exist "%vst3%\" mkdir "%vst3%"
if not exist "%vst3%\" goto failed
if exist "%vst3%\%bundle%.new" rmdir /s /q "%vst3%\%bundle%.new"
xcopy "%here%%bundle%" "%vst3%\%bundle%.new\" /e /i /q /y >nul
if errorlevel 1 goto failed
if exist "%vst3%\%bundle%.old" rmdir /s /q "%vst3%\%bundle%.old"
if exist "%vst3%\%bundle%" move "%vst3%\%bundle%" "%vst3%\%bundle%.old" >nul
if exist "%vst3%\%bundle%" goto failed
move "%vst3%\%bundle%.new" "%vst3%\%bundle%" >nul
if not exist "%vst3%\%bundle%\Contents\x86_64-win\KV_QUILL.vst3" goto failed
if exist "%vst3%\%bundle%.old" rmdir /s /q "%vst3%\%bundle%.old"

if not exist "%presets%\" mkdir "%presets%"
copy /y "%here%presets\*.vstpreset" "%presets%\" >nul
if errorlevel 1 goto failed
echo installed kv QUILL: %vst3%\%bundle%
echo factory presets: %presets%
exit /b 0

:uninstall
if exist "%vst3%\%bundle%" rmdir /s /q "%vst3%\%bundle%"
if exist "%vst3%\%bundle%" goto failed
rem The archive's presets, by name: presets saved by the user stay.
pushd "%here%presets"
for %%f in (*.vstpreset) do if exist "%presets%\%%f" del /q "%presets%\%%f"
popd
rem The preset folders go only when nothing else is in them.
if exist "%presets%" rmdir "%presets%" 2>nul
if exist "%maker%" rmdir "%maker%" 2>nul
if exist "%programdata%\VST3 Presets" rmdir "%programdata%\VST3 Presets" 2>nul
echo removed kv QUILL from %vst3% and %presets%
exit /b 0

:usage
echo usage: install.cmd [/uninstall]
exit /b 2

:failed
echo install.cmd: failed; is this an administrator's command prompt?
exit /b 1
