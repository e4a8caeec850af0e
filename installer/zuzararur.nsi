; The Windows program's installer. The build (cmake/Installer.cmake) runs
;   makensis -DVERSION=6.0.0 -DOUTFILE=Setup.exe -DZUZARARUR_EXE=... -DVORMTOOL_EXE=...
;            -DREADME=... [-DCLI_EXE=...] zuzararur.nsi
; CLI_EXE, the console twin, is given once the build makes one.
;
; It installs the programs and the read-me into Program Files, adds a Start-menu shortcut
; and an Add/Remove Programs entry, and writes an uninstaller; both take /S to run silently.
; The uninstaller removes exactly what the installer wrote, and the error log the tool keeps
; beside itself; what the user made (the wizard's options files in the program's folder,
; the settings under HKCU) stays, and with it the folder.

Unicode true
; A 64-bit installer: Wine on Debian runs 64-bit programs only unless its 32-bit half is
; installed, and the programs it installs are 64-bit anyway.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "FileFunc.nsh"

!ifndef VERSION | OUTFILE | ZUZARARUR_EXE | VORMTOOL_EXE | README
  !error "VERSION, OUTFILE, ZUZARARUR_EXE, VORMTOOL_EXE and README are set by the build"
!endif

!define PRODUCT "Quillbase Zuzararur Tool"
!define PUBLISHER "The Zuzararur Tool developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillbase Zuzararur"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; The tool's own name for its log (the string table's IDS_ERROR_LOG_NAME).
!define ERROR_LOG "Error Log.txt"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quillbase Zuzararur"
; A second install goes where the first one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  ; The Start-menu entry is for every user of the machine, as Program Files is.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=Zuzararur.exe" "${ZUZARARUR_EXE}"
!ifdef CLI_EXE
  File "/oname=zuzararur-cli.exe" "${CLI_EXE}"
!endif
  File "/oname=vormtool.exe" "${VORMTOOL_EXE}"
  File "/oname=Read Me.txt" "${README}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\Zuzararur.exe" "" "$INSTDIR\Zuzararur.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Zuzararur.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Add/Remove Programs shows the size in KB, measured on what was just installed.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; File by file, never the whole folder: it may hold the user's options files.
  Delete "$INSTDIR\Zuzararur.exe"
!ifdef CLI_EXE
  Delete "$INSTDIR\zuzararur-cli.exe"
!endif
  Delete "$INSTDIR\vormtool.exe"
  Delete "$INSTDIR\Read Me.txt"
  Delete "$INSTDIR\${ERROR_LOG}"
  Delete "$INSTDIR\Uninstall.exe"
  ; Removed only when nothing else is left in it.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
