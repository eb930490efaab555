"[ZR4 Contrast Table 2]
Gain1 = 199,8
Gain2=
Gain3=  "12.5"  
Gain4=&H32
; note
[ZR4 Contrast Table 1]
Gain32=6.2
