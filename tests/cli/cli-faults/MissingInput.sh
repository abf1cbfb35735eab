# An earlier result beside an input that is not there.
printf %s "$OLD" >gone.txt
