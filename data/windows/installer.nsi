; The Windows installer, for the user who runs it (no administrator): the two programs, the
; documents with the licences, a Start-menu entry and an uninstaller that takes it all away.
; makensis gets VERSION, OUTFILE, ICON and STAGE (the folder of what is installed) from CMake.
; A 64-bit installer for the 64-bit programs: it runs where they do, wine64 among them.
Target amd64-unicode
SetCompressor /SOLID lzma
; Warned of for a name with "setup" in it, where Windows would guess that an installer without a
; manifest needs an administrator; this one's manifest says it runs as the user.
!pragma warning disable 9000
Name "Quimbarone ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Quimbarone"
; The demo writes its module file "$$$" where it starts, so the menu entry starts it in a folder
; of the user's own, as on Linux; the remembered window goes there too.
!define PLAYDIR "$LOCALAPPDATA\Quimbarone"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quimbarone"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}/quimbarone.exe"
  File "${STAGE}/quimbarone-capture.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/ASSETS.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "${PLAYDIR}"
  ; A shortcut starts in the output path of the moment.
  SetOutPath "${PLAYDIR}"
  CreateShortcut "$SMPROGRAMS\Quimbarone.lnk" "$INSTDIR\quimbarone.exe" "" "$INSTDIR\quimbarone.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quimbarone"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Quimbarone authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quimbarone.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Quimbarone.lnk"
  Delete "$INSTDIR\quimbarone.exe"
  Delete "$INSTDIR\quimbarone-capture.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\ASSETS.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The folder of the user's programs, if the install made it and nothing else is in it.
  RMDir "$LOCALAPPDATA\Programs"
  RMDir /r "${PLAYDIR}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
