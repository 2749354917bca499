' GOSUB, ON ... GOSUB and IF ... THEN GOSUB to subroutines on pages 1 and 3 of a 16F1825: each
' call is preceded by a movlp; a wrong one lands on a catcher at the same offset on page 0.
' sim base gosub_far_pages_16f877a.bas
' sim replace "DEVICE 16F877A" with "DEVICE 16F1825"
' sim expectations gosub_far_pages_16f877a.bas
