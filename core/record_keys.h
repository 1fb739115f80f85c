// The keys of the install record "vt4patch-install.ini". Values are UTF-8;
// switches are "1" or "0".
#pragma once

namespace vt4::record_key {

inline constexpr char ToolVersion[] = "tool_version";
inline constexpr char InstalledUtc[] = "installed_utc";
inline constexpr char InstallPath[] = "install_path";
// The SHA-256 of the VT4Hire.exe the patch was installed on.
inline constexpr char TargetSha256[] = "target_sha256";

// SHA-256 of each file the patch installed.
inline constexpr char FileDinput[] = "file.dinput.dll";
inline constexpr char FileDdraw[] = "file.ddraw.dll";
inline constexpr char FileHookIni[] = "file.vt4hook.ini";
// Names of the shortcuts the install wrote.
inline constexpr char FileShortcut[] = "file.shortcut";
inline constexpr char FileExistingShortcut[] = "file.existing_shortcut";

// "backup." followed by a file's name: the name of its backup.
inline constexpr char BackupPrefix[] = "backup.";
inline constexpr char BackupExistingShortcut[] = "backup.existing_shortcut";
// Where the set-aside library lies.
inline constexpr char AsideImagehlp[] = "aside.imagehlp.dll";

// Written by an uninstall that has removed what it could: the record then
// names only what is still the patch's, for the next uninstall to finish.
inline constexpr char UninstallLeft[] = "uninstall.left";

inline constexpr char HdMovies[] = "hd_movies";
// Set when the patch made the movie folder (uninstall then removes it when empty).
inline constexpr char HdDirCreated[] = "hd_dir_created";
// "movie." followed by a movie's file name: its SHA-256.
inline constexpr char MoviePrefix[] = "movie.";
inline constexpr char HdTextures[] = "hd_textures";
// The id of the installed texture bundle (32 hex digits), while textures are on.
inline constexpr char HdTexturesBundle[] = "hd_textures_bundle";

// The shadow copy of options.ini in the VirtualStore that the install edited
// (its full path); its backup lies beside it.
inline constexpr char VirtualStoreOptions[] = "virtualstore.options.ini";

// The Wine DLL overrides of the game: "set" or "not set"; where (the prefix's
// user.reg, or "registry" for the Windows build under Wine); the key the
// install created; and "wine.dll_overrides.previous." followed by a DLL's
// name: the earlier entry of its value, escaped (%XX).
inline constexpr char WineOverrides[] = "wine.dll_overrides";
inline constexpr char WineOverridesIn[] = "wine.dll_overrides.in";
inline constexpr char WineOverridesCreatedKey[] = "wine.dll_overrides.created_key";
inline constexpr char WineOverridesPreviousPrefix[] = "wine.dll_overrides.previous.";

}  // namespace vt4::record_key
