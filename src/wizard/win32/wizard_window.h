// The Windows wizard (zuz_wizard's win32/ folder): the property sheet over the pages, its
// dialogs and fonts and the program's message loop; it uses the pages and the libraries below
// them. Win32 only; handles travel as void* so that shell code can hold them.
#pragma once

// The modeless wizard over `parent`, centred, hidden until the message loop shows it.
void* CreateWizard(void* parent);
// Creates the wizard, shows it with `showCommand` and runs the message loop until the
// wizard has no current page or a quit message arrives; gives the exit code.
int RunWizard(int showCommand);
// What shutdown frees for the wizard: the fonts, then the script list.
void DisposeWizard();

// The title font (height 18, weight 900) and the label font (weight 700), made once from
// the font of the first page that opens.
void CreatePageFonts(void* page);
void DeletePageFonts();
void* TitleFont();
void* LabelFont();
