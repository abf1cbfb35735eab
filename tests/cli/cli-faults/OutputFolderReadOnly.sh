# An output folder mounted read-only, holding an earlier result.
mkdir ro && printf %s "$OLD" >ro/page.txt && mount --bind ro ro &&
    mount -o remount,bind,ro ro
