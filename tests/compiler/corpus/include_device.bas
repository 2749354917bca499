$INCLUDE /dev/./zero
$INCLUDE .
