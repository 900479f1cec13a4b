; The Windows installer: installs Torvalin for the current user alone into
; %LOCALAPPDATA%\Programs\Torvalin, where "config.ini" beside the program
; stays writable, with a Start-menu shortcut and an uninstaller, and asks
; for no administrator rights. scripts/package-windows passes VERSION,
; SOURCE (the folder of the files to install), OUTFILE and, when the
; window was built, WINDOW.
; A 64-bit installer for 64-bit programs (and Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Torvalin"

Name "Torvalin"
OutFile "${OUTFILE}"
Icon "${SOURCE}\torvalin.ico"
UninstallIcon "${SOURCE}\torvalin.ico"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Torvalin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Torvalin"
VIAddVersionKey "LegalCopyright" "Copyright 2026 The Torvalin developers, MIT licence"
VIAddVersionKey "FileDescription" "Torvalin setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

; The MIT licence asks for no consent: the page shows it with a plain
; "Next" button.
LicenseData "${SOURCE}\LICENSE.txt"
LicenseText "Torvalin is free software under the MIT licence:" "$(^NextBtn)"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${SOURCE}\torvalin-cli.exe"
  File "${SOURCE}\README.txt"
  File "${SOURCE}\LICENSE.txt"
!ifdef WINDOW
  File "${SOURCE}\torvalin.exe"
  CreateShortCut "$SMPROGRAMS\Torvalin.lnk" "$INSTDIR\torvalin.exe"
!else
  ; Without the window the shortcut opens the README.
  CreateShortCut "$SMPROGRAMS\Torvalin.lnk" "$INSTDIR\README.txt"
!endif
  ; The dashboard in the default browser, served until its console closes.
  CreateShortCut "$SMPROGRAMS\Torvalin dashboard.lnk" "$INSTDIR\torvalin-cli.exe" \
    "serve --open" "$INSTDIR\torvalin-cli.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The entry under Settings > Apps, for this user only.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Torvalin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\torvalin-cli.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\torvalin.exe"
  Delete "$INSTDIR\torvalin-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Torvalin.lnk"
  Delete "$SMPROGRAMS\Torvalin dashboard.lnk"
  ; The folder goes only when empty: the user's "config.ini" stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
