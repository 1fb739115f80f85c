// The names of the game's files and folders that the patch reads or writes,
// and of the files and folders the patch itself adds, relative to the game
// folder. Every other part of the program uses these.
#pragma once

namespace vt4 {

// ---- the game's own ----------------------------------------------------------------
inline constexpr wchar_t GameExeName[] = L"VT4Hire.exe";
inline constexpr wchar_t OptionsIniName[] = L"options.ini";
// The old library the patch sets aside while it is installed.
inline constexpr wchar_t ImagehlpPath[] = L"Assets\\Binaries\\imagehlp.dll";
// A shortcut the user may have made; the install points it at the windowed game.
inline constexpr wchar_t ExistingShortcutName[] = L"Shortcut to VT4Hire.exe.lnk";

// ---- the patch's files -------------------------------------------------------------
inline constexpr wchar_t DinputName[] = L"dinput.dll";
inline constexpr wchar_t DdrawName[] = L"ddraw.dll";
inline constexpr wchar_t HookIniName[] = L"vt4hook.ini";
inline constexpr wchar_t WindowedShortcutName[] = L"Vanteon 4 Hirelings (Windowed).lnk";
inline constexpr wchar_t InstallRecordName[] = L"vt4patch-install.ini";
inline constexpr wchar_t MovieFolderName[] = L"vt4patch-hd";
inline constexpr wchar_t TextureFolderName[] = L"vt4patch-hd-textures";
inline constexpr wchar_t NormalFolderName[] = L"vt4patch-hd-normals";
inline constexpr wchar_t TextureListName[] = L"vt4patch-textures.txt";
// The Wine DLL overrides an uninstall had to leave in place while a wineserver
// of the prefix ran: the install record's keys for them, in its format, for
// the next run to remove them.
inline constexpr wchar_t WineOverridesLeftName[] = L"vt4patch-wine-overrides.ini";
// The texture bundle's part files, next to the setup program: the prefix, then
// the release, a hyphen and anything, then the extension.
inline constexpr wchar_t TexturePartPrefix[] = L"VT4Hire-ModernizationPatch-Textures-";
inline constexpr wchar_t TexturePartExtension[] = L".vt4tex";
// The journal of an install run that is changing the folder: every change is
// noted in it before it is made, so that the next run can undo a run that was
// cut short (core/run_journal.h). The earlier bytes of files the run replaces
// and has no backup of are kept beside it under the prefix and a number.
inline constexpr wchar_t RunJournalName[] = L"vt4patch-journal.txt";
inline constexpr wchar_t UndoCopyPrefix[] = L"vt4patch-journal-undo-";
// Held by a setup run while it works on the folder.
inline constexpr wchar_t RunLockName[] = L"vt4patch.lock";

// ---- what the hook writes while the game runs ------------------------------------
inline constexpr wchar_t HookPilotsIniName[] = L"vt4hook-pilots.ini";
inline constexpr wchar_t HookInputIniName[] = L"vt4hook-input.ini";
inline constexpr wchar_t HookLogPattern[] = L"vt4hook-*.log";
inline constexpr wchar_t HookLogFolderName[] = L"vt4hook-logs";

// ---- outside the game folder -------------------------------------------------------
// The folder the release installs into by default.
inline constexpr wchar_t ReleaseFolderName[] = L"Vanteon Hirelings - Brasswick Gearbale";
// The folder under the Program Files directories that holds the release's
// folder by default, named after the release group's site.
inline constexpr wchar_t ReleaseSiteFolderName[] = L"Brasswick Releases";
// The release group's folder, which people keep beside their setup programs.
inline constexpr wchar_t ReleaseGroupFolderName[] = L"Brasswick";
// The current user's registry file of a Wine prefix, in the prefix folder.
inline constexpr wchar_t WineUserRegName[] = L"user.reg";

// ---- name suffixes of the files the patch keeps beside the game's own ------------
inline constexpr wchar_t NewSuffix[] = L".vt4patch-new";
inline constexpr wchar_t BackupSuffix[] = L".vt4patch-backup";
inline constexpr wchar_t DisabledSuffix[] = L".vt4patch-disabled";
// A texture or movie file (or the texture list) that an install run replaces
// or removes keeps this name until the run has succeeded, so that a failed
// run, or the next run after one cut short, can put it back.
inline constexpr wchar_t TextureAsideSuffix[] = L".vt4patch-replaced";
// ImagehlpPath with DisabledSuffix.
inline constexpr wchar_t ImagehlpAsidePath[] = L"Assets\\Binaries\\imagehlp.dll.vt4patch-disabled";

}  // namespace vt4
