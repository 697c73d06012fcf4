; The Windows edition's installer (scripts/windows builds it with makensis):
; the programs, tools and data under Program Files, Start-menu entries for
; the three programs, an uninstaller that removes exactly what was installed,
; and the installer's own silent mode (/S, /D=DIR).
; Defined by the caller: VERSION, STAGE (the unpacked zip's folder), OUTFILE,
; FILES and REMOVE (generated lists of the files to install and remove).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "bbsport ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\bbsport"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\bbsport"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "bbsport"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The programs write their files in the folder they start in: the shared
  ; Documents folder, which every user may write to.
  CreateDirectory "$SMPROGRAMS\bbsport"
  SetOutPath "$DOCUMENTS"
  CreateShortcut "$SMPROGRAMS\bbsport\Intro.lnk" "$INSTDIR\intro.exe" "--video=window"
  CreateShortcut "$SMPROGRAMS\bbsport\Member application.lnk" "$INSTDIR\memberapp.exe" "--video=window"
  CreateShortcut "$SMPROGRAMS\bbsport\Board application.lnk" "$INSTDIR\boardapp.exe" "--video=window"
  CreateShortcut "$SMPROGRAMS\bbsport\Uninstall bbsport.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "bbsport ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !include "${REMOVE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when nothing else was put there
  Delete "$SMPROGRAMS\bbsport\Intro.lnk"
  Delete "$SMPROGRAMS\bbsport\Member application.lnk"
  Delete "$SMPROGRAMS\bbsport\Board application.lnk"
  Delete "$SMPROGRAMS\bbsport\Uninstall bbsport.lnk"
  RMDir "$SMPROGRAMS\bbsport"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
