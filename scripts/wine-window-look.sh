# Sourced after wine-env.sh, with "virtual" when form.exe is to be shown in
# a virtual display (Xvfb) and nothing otherwise.
#
# In a virtual display no window manager runs: Wine then keeps its windows
# to itself (else it waits in vain, two seconds at every window it hides,
# for a window manager to confirm) and draws their captions and frames,
# whose buttons need the Marlett font; a prefix made before the font
# package was installed lacks it. On a real desktop the window manager
# does all this again.
if [ "${1:-}" = virtual ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
  fonts_dir=$WINEPREFIX/drive_c/windows/Fonts
  if [ ! -f "$fonts_dir/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    mkdir -p "$fonts_dir"
    cp /usr/share/wine/fonts/marlett.ttf "$fonts_dir/"
  fi
else
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Decorated /f >/dev/null 2>&1 || true
fi
