; An installer for a Photoshop-compatible plug-in, Sharpen by Example
; Filters, that installs its 32-bit and its 64-bit .8bf into the plug-in
; folders nsPxPS finds: a page of checkboxes offers every folder found for
; each architecture chosen on the components page, the best one checked.
; The copies made are remembered, and the uninstaller removes every one.
;
; Build it with makensis 3 (Unicode), nsPxPS.dll lying two folders up, as
; in the release:  makensis Sharpen.nsi
; Silent:  SharpenSetup.exe /S  installs into the best folder of each
; architecture; with /EVERYFOLDER, into every folder found.

Unicode true
!include LogicLib.nsh
!include nsDialogs.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh
!include WinMessages.nsh

!define PRODUCT "Sharpen"
!ifndef VENDOR
  !define VENDOR "Example Filters"
!endif
!define PRODUCT_KEY "Software\${VENDOR}\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${VENDOR} ${PRODUCT}"
; The editors to look for; see the guide for the names nsPxPS takes.
!ifndef EDITORS
  !define EDITORS "Photoshop, Photoshop Elements, Photoshop shared folder, Paint Shop Pro, PhotoLine, PhotoPlus"
!endif
; The plug-in's two builds.
!ifndef PLUGIN_X86
  !define PLUGIN_X86 "${PRODUCT}-x86.8bf"
!endif
!ifndef PLUGIN_X64
  !define PLUGIN_X64 "${PRODUCT}-x64.8bf"
!endif
!ifndef OUTFILE
  !define OUTFILE "${PRODUCT}Setup.exe"
!endif
!ifndef NSPXPS_DIR
  !define NSPXPS_DIR "../.."
!endif
!addplugindir /x86-unicode "${NSPXPS_DIR}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
; Where the uninstaller lies.
InstallDir "$PROGRAMFILES32\${VENDOR}\${PRODUCT}"

; What was found for each architecture, one INI section each (Count, and
; FolderN, NameN, ChosenN, BoxN for each line); UTF-16, so that a folder in
; any script reaches it unchanged.
!define FOUND "$PLUGINSDIR\found.ini"

Var EveryFolder
Var Copies

Page components
Page custom FoldersPage FoldersPageLeave
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The copies an earlier installation made, removed before new ones are made.
!macro RemoveCopies UN
Function ${UN}RemoveCopies
  ReadRegDWORD $R9 HKCU "${PRODUCT_KEY}" "Copies"
  ${For} $R8 1 $R9
    ReadRegStr $R7 HKCU "${PRODUCT_KEY}" "Copy$R8"
    Delete "$R7"
    ${GetParent} "$R7" $R6
    RMDir "$R6"
    DeleteRegValue HKCU "${PRODUCT_KEY}" "Copy$R8"
  ${Next}
  WriteRegDWORD HKCU "${PRODUCT_KEY}" "Copies" 0
FunctionEnd
!macroend
!insertmacro RemoveCopies ""
!insertmacro RemoveCopies "un."

; Copies the build into every folder chosen for its architecture and
; remembers each copy; the first folder is the one the next installation
; finds as the earlier one (value EARLIER).
!macro InstallCopies ARCH FILE EARLIER
  ReadINIStr $R9 "${FOUND}" "${ARCH}" "Count"
  StrCpy $R5 ""
  ${For} $R8 1 $R9
    ReadINIStr $R7 "${FOUND}" "${ARCH}" "Chosen$R8"
    ${If} $R7 == 1
      ReadINIStr $R6 "${FOUND}" "${ARCH}" "Folder$R8"
      SetOutPath "$R6"
      File "/oname=${PRODUCT}-${ARCH}.8bf" "${FILE}"
      IntOp $Copies $Copies + 1
      WriteRegStr HKCU "${PRODUCT_KEY}" "Copy$Copies" "$R6\${PRODUCT}-${ARCH}.8bf"
      WriteRegDWORD HKCU "${PRODUCT_KEY}" "Copies" $Copies
      ${If} $R5 == ""
        StrCpy $R5 "$R6"
        WriteRegStr HKCU "${PRODUCT_KEY}" "${EARLIER}" "$R6"
      ${EndIf}
    ${EndIf}
  ${Next}
!macroend

Section "-Earlier copies"
  Call RemoveCopies
  StrCpy $Copies 0
SectionEnd

Section "32-bit plug-in" SecX86
  !insertmacro InstallCopies x86 "${PLUGIN_X86}" "PluginFolder"
SectionEnd

Section "64-bit plug-in" SecX64
  !insertmacro InstallCopies x64 "${PLUGIN_X64}" "PluginFolder64"
SectionEnd

Section "-Uninstaller"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${VENDOR} ${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
SectionEnd

Section "Uninstall"
  Call un.RemoveCopies
  DeleteRegKey HKCU "${PRODUCT_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

; Asks nsPxPS for the folders of one architecture ($R0), with the value
; under which the earlier installation of that build is recorded ($R1) and
; the folder to use when no editor is found ($R2), and writes them into its
; section of FOUND. A faulty configuration ends the installer before
; anything is installed.
Function FindFolders
  nsPxPS::Find "/InstallPathKey=HKCU\${PRODUCT_KEY}" "/InstallPathLabel=$R1" \
    "/DefaultPath=$R2" "/Editors=${EDITORS}" "/PluginArchitecture=$R0" \
    "/ProductName=${PRODUCT}" /END
  Pop $0
  ${If} $0 != "ok"
    Pop $1
    MessageBox MB_OK|MB_ICONSTOP "$1" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  Pop $1 ; the chosen folder, the first line's
  Pop $2 ; the number of lines
  WriteINIStr "${FOUND}" "$R0" "Count" "$2"
  ${For} $3 1 $2
    Pop $4 ; the line's folder
    Pop $5 ; its name
    WriteINIStr "${FOUND}" "$R0" "Folder$3" "$4"
    WriteINIStr "${FOUND}" "$R0" "Name$3" "$5"
    StrCpy $6 $EveryFolder
    ${If} $3 = 1
      StrCpy $6 1
    ${EndIf}
    WriteINIStr "${FOUND}" "$R0" "Chosen$3" "$6"
  ${Next}
FunctionEnd

Function .onInit
  InitPluginsDir
  FileOpen $0 "${FOUND}" w
  FileWriteWord $0 0xFEFF
  FileClose $0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/EVERYFOLDER" $1
  StrCpy $EveryFolder 1
  ${If} ${Errors}
    StrCpy $EveryFolder 0
  ${EndIf}

  StrCpy $R0 x86
  StrCpy $R1 "PluginFolder"
  StrCpy $R2 "$PROGRAMFILES32\${VENDOR}\${PRODUCT}"
  Call FindFolders
  ${If} ${RunningX64}
    StrCpy $R0 x64
    StrCpy $R1 "PluginFolder64"
    StrCpy $R2 "$PROGRAMFILES64\${VENDOR}\${PRODUCT}"
    Call FindFolders
  ${Else}
    ; A 64-bit plug-in has no editor to load it here.
    !insertmacro UnselectSection ${SecX64}
    !insertmacro SetSectionFlag ${SecX64} ${SF_RO}
  ${EndIf}
FunctionEnd


; The folders found for each architecture whose build is chosen, one line
; each with its checkbox, named as nsPxPS names it, in a list that scrolls
; when a machine has more folders than fit.
Var FolderList

; Appends a line to the list and checks it if it is chosen; its number in
; the list is the line's LineN.
!macro FolderLines ARCH SECTION
  ${If} ${SectionIsSelected} ${SECTION}
    ReadINIStr $R9 "${FOUND}" "${ARCH}" "Count"
    ${For} $R8 1 $R9
      ReadINIStr $R7 "${FOUND}" "${ARCH}" "Name$R8"
      ReadINIStr $R6 "${FOUND}" "${ARCH}" "Folder$R8"
      StrCpy $R4 "${ARCH}: $R7  ($R6)"
      ; LVITEM: mask, iItem, iSubItem, state, stateMask, pszText; the text
      ; in a block of its own.
      System::Call "*(&w${NSIS_MAX_STRLEN} R4)p.R3"
      System::Call "*(i ${LVIF_TEXT}, i R5, i 0, i 0, i 0, p R3, i 0, i 0, p 0, i 0)p.R2"
      SendMessage $FolderList ${LVM_INSERTITEM} 0 $R2
      System::Free $R2
      System::Free $R3
      WriteINIStr "${FOUND}" "${ARCH}" "Line$R8" "$R5"
      ReadINIStr $R7 "${FOUND}" "${ARCH}" "Chosen$R8"
      ${If} $R7 == 1
        ; The checkbox is the line's state image: 2, checked.
        System::Call "*(i ${LVIF_STATE}, i R5, i 0, i 0x2000, i ${LVIS_STATEIMAGEMASK}, p 0, i 0, i 0, p 0, i 0)p.R2"
        SendMessage $FolderList ${LVM_SETITEMSTATE} $R5 $R2
        System::Free $R2
      ${EndIf}
      IntOp $R5 $R5 + 1
    ${Next}
  ${EndIf}
!macroend

!macro ChosenLines ARCH SECTION
  ${If} ${SectionIsSelected} ${SECTION}
    ReadINIStr $R9 "${FOUND}" "${ARCH}" "Count"
    ${For} $R8 1 $R9
      ReadINIStr $R5 "${FOUND}" "${ARCH}" "Line$R8"
      SendMessage $FolderList ${LVM_GETITEMSTATE} $R5 ${LVIS_STATEIMAGEMASK} $R7
      ${If} $R7 = 0x2000
        WriteINIStr "${FOUND}" "${ARCH}" "Chosen$R8" 1
      ${Else}
        WriteINIStr "${FOUND}" "${ARCH}" "Chosen$R8" 0
      ${EndIf}
    ${Next}
  ${EndIf}
!macroend

Function FoldersPage
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 12u "Install ${PRODUCT} into these folders:"
  Pop $1
  nsDialogs::CreateControl SysListView32 \
    ${DEFAULT_STYLES}|${WS_TABSTOP}|${WS_VSCROLL}|${WS_HSCROLL}|${LVS_REPORT}|${LVS_NOCOLUMNHEADER}|${LVS_SINGLESEL}|${LVS_SHOWSELALWAYS} \
    ${WS_EX_CLIENTEDGE} 0 14u 100% -14u ""
  Pop $FolderList
  SendMessage $FolderList ${LVM_SETEXTENDEDLISTVIEWSTYLE} 0 ${LVS_EX_CHECKBOXES}|${LVS_EX_FULLROWSELECT}
  ; One column; LVCOLUMN: mask, fmt, cx.
  System::Call "*(i ${LVCF_WIDTH}, i 0, i 100, p 0, i 0, i 0)p.R2"
  SendMessage $FolderList ${LVM_INSERTCOLUMN} 0 $R2
  System::Free $R2
  StrCpy $R5 0
  !insertmacro FolderLines x86 ${SecX86}
  !insertmacro FolderLines x64 ${SecX64}
  ; As wide as the longest line: a long folder scrolls too.
  SendMessage $FolderList ${LVM_SETCOLUMNWIDTH} 0 -1
  nsDialogs::Show
FunctionEnd

Function FoldersPageLeave
  !insertmacro ChosenLines x86 ${SecX86}
  !insertmacro ChosenLines x64 ${SecX64}
FunctionEnd
