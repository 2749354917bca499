' A number past any register as a DEFINE address, moved by an offset (found by fuzzing)
DEFINE W12345 = 111111111111111111111111111111111111111111-1111
DEFINE W2 = 99999999999999999999
LET W2 = 1
