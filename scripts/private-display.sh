# Sourced by the scripts that show Morvane on a virtual screen (start.sh,
# screenshots.sh).
#
#   private_display WIDTHxHEIGHT
#
# starts Xvfb on the first free display number from :71, waits until it
# answers, and sets `display`, `xvfb_pid` and DISPLAY. The caller stops it.
private_display() {
    display=
    for _n in $(seq 71 99); do
        if [ ! -e "/tmp/.X$_n-lock" ] && [ ! -e "/tmp/.X11-unix/X$_n" ]; then
            display=:$_n
            break
        fi
    done
    [ -n "$display" ] || { echo "$(basename "$0"): no free display number" >&2; exit 1; }
    Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && break
        sleep 0.1
    done
}
