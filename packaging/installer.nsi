; The installer of one skinned game (see README.md, "Windows"):
;   makensis -DGAME_EXE=<skinned client.exe> -DGAME_ID=<folder and key name>
;            -DGAME_NAME=<name in the start menu> -DGAME_VERSION=<version>
;            -DOUTFILE=<GAME_ID-setup.exe> [-DAMD64] installer.nsi
; (never plain setup.exe: Windows applies compatibility shims to a program of
; that name, which load DLLs from the folder it was started from)
; Installs for the current user without administrator rights; run elevated it
; installs for every user under Program Files. /S installs silently, /D=<folder>
; chooses the folder. The uninstaller removes what the installer put in place
; and what the game wrote for itself (its shortcut, its start-with-system
; entry, its update leftovers); what the player made stays.
Unicode true
!ifdef AMD64
  Target amd64-unicode
!endif
!include LogicLib.nsh

!define GAME_FILE "${GAME_ID}.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${GAME_ID}"

Name "${GAME_NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
; The installer's own DLLs: NSIS 3 limits its loads to the system folder, but
; its stub imports comctl32, which is no known DLL. The manifest's Common
; Controls entry binds that import to the system's side-by-side copy, so a
; comctl32.dll beside the installer (a downloads folder) is never mapped.
XPStyle on
InstallDir "$LOCALAPPDATA\Programs\${GAME_ID}"
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var PerUserDir

; Elevated: every user, Program Files and the machine's uninstall key.
!macro ChooseScope un
  Function ${un}ChooseScope
    !ifdef AMD64
      SetRegView 64
    !endif
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
      SetShellVarContext all
    ${Else}
      SetShellVarContext current
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro ChooseScope ""
!insertmacro ChooseScope "un."

Function .onInit
  ; The user's own folder, read before the scope changes what it names.
  StrCpy $PerUserDir "$LOCALAPPDATA\Programs\${GAME_ID}"
  Call ChooseScope
  UserInfo::GetAccountType
  Pop $0
  ; A folder given with /D stays as given.
  ${If} $0 == "Admin"
  ${AndIf} $INSTDIR == $PerUserDir
    !ifdef AMD64
      StrCpy $INSTDIR "$PROGRAMFILES64\${GAME_ID}"
    !else
      StrCpy $INSTDIR "$PROGRAMFILES\${GAME_ID}"
    !endif
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=${GAME_FILE}" "${GAME_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${GAME_NAME}.lnk" "$INSTDIR\${GAME_FILE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${GAME_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${GAME_VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${GAME_FILE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  Call un.ChooseScope
FunctionEnd

Section "Uninstall"
  ; The game removes its own desktop shortcut and start-with-system entries
  ; (the user's Run value, and the machine's where it may), which it finds by
  ; their target.
  ExecWait '"$INSTDIR\${GAME_FILE}" --remove-entries'
  Delete "$SMPROGRAMS\${GAME_NAME}.lnk"
  Delete "$INSTDIR\${GAME_FILE}"
  ; What a self-update leaves beside the program.
  Delete "$INSTDIR\Launcher_update.bat"
  Delete "$INSTDIR\Launcher_back_up.exe"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: anything else in the folder is the player's.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
