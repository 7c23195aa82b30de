// ligne 1 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[2] = 6; // € “guillemets” … fin
    int n3 = 3;
// ligne 4 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 5 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[6] = 18; // € “guillemets” … fin
    int n7 = 7;
// ligne 8 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 9 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[10] = 30; // € “guillemets” … fin
    int n11 = 11;
// ligne 12 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 13 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[14] = 42; // € “guillemets” … fin
    int n15 = 15;
// ligne 16 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 17 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[18] = 54; // € “guillemets” … fin
    int n19 = 19;
// ligne 20 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 21 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[22] = 66; // € “guillemets” … fin
    int n23 = 23;
// ligne 24 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 25 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[26] = 78; // € “guillemets” … fin
    int n27 = 27;
// ligne 28 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 29 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[30] = 90; // € “guillemets” … fin
    int n31 = 31;
// ligne 32 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 33 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[34] = 102; // € “guillemets” … fin
    int n35 = 35;
// ligne 36 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 37 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[38] = 114; // € “guillemets” … fin
    int n39 = 39;
// ligne 40 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 41 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[42] = 126; // € “guillemets” … fin
    int n43 = 43;
// ligne 44 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 45 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[46] = 138; // € “guillemets” … fin
    int n47 = 47;
// ligne 48 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 49 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[50] = 150; // € “guillemets” … fin
    int n51 = 51;
// ligne 52 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 53 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[54] = 162; // € “guillemets” … fin
    int n55 = 55;
// ligne 56 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 57 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[58] = 174; // € “guillemets” … fin
    int n59 = 59;
// ligne 60 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 61 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[62] = 186; // € “guillemets” … fin
    int n63 = 63;
// ligne 64 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 65 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[66] = 198; // € “guillemets” … fin
    int n67 = 67;
// ligne 68 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 69 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[70] = 210; // € “guillemets” … fin
    int n71 = 71;
// ligne 72 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 73 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[74] = 222; // € “guillemets” … fin
    int n75 = 75;
// ligne 76 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 77 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[78] = 234; // € “guillemets” … fin
    int n79 = 79;
// ligne 80 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 81 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[82] = 246; // € “guillemets” … fin
    int n83 = 83;
// ligne 84 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 85 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[86] = 258; // € “guillemets” … fin
    int n87 = 87;
// ligne 88 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 89 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[90] = 270; // € “guillemets” … fin
    int n91 = 91;
// ligne 92 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 93 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[94] = 282; // € “guillemets” … fin
    int n95 = 95;
// ligne 96 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 97 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[98] = 294; // € “guillemets” … fin
    int n99 = 99;
// ligne 100 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 101 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[102] = 306; // € “guillemets” … fin
    int n103 = 103;
// ligne 104 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 105 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[106] = 318; // € “guillemets” … fin
    int n107 = 107;
// ligne 108 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 109 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[110] = 330; // € “guillemets” … fin
    int n111 = 111;
// ligne 112 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 113 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[114] = 342; // € “guillemets” … fin
    int n115 = 115;
// ligne 116 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 117 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[118] = 354; // € “guillemets” … fin
    int n119 = 119;
// ligne 120 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 121 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[122] = 366; // € “guillemets” … fin
    int n123 = 123;
// ligne 124 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 125 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[126] = 378; // € “guillemets” … fin
    int n127 = 127;
// ligne 128 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 129 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[130] = 390; // € “guillemets” … fin
    int n131 = 131;
// ligne 132 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 133 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[134] = 402; // € “guillemets” … fin
    int n135 = 135;
// ligne 136 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 137 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[138] = 414; // € “guillemets” … fin
    int n139 = 139;
// ligne 140 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 141 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[142] = 426; // € “guillemets” … fin
    int n143 = 143;
// ligne 144 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 145 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[146] = 438; // € “guillemets” … fin
    int n147 = 147;
// ligne 148 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 149 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[150] = 450; // € “guillemets” … fin
    int n151 = 151;
// ligne 152 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 153 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[154] = 462; // € “guillemets” … fin
    int n155 = 155;
// ligne 156 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 157 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[158] = 474; // € “guillemets” … fin
    int n159 = 159;
// ligne 160 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 161 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[162] = 486; // € “guillemets” … fin
    int n163 = 163;
// ligne 164 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 165 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[166] = 498; // € “guillemets” … fin
    int n167 = 167;
// ligne 168 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 169 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[170] = 510; // € “guillemets” … fin
    int n171 = 171;
// ligne 172 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 173 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[174] = 522; // € “guillemets” … fin
    int n175 = 175;
// ligne 176 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 177 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[178] = 534; // € “guillemets” … fin
    int n179 = 179;
// ligne 180 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 181 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[182] = 546; // € “guillemets” … fin
    int n183 = 183;
// ligne 184 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 185 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[186] = 558; // € “guillemets” … fin
    int n187 = 187;
// ligne 188 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 189 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[190] = 570; // € “guillemets” … fin
    int n191 = 191;
// ligne 192 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 193 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[194] = 582; // € “guillemets” … fin
    int n195 = 195;
// ligne 196 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 197 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[198] = 594; // € “guillemets” … fin
    int n199 = 199;
// ligne 200 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 201 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[202] = 606; // € “guillemets” … fin
    int n203 = 203;
// ligne 204 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 205 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[206] = 618; // € “guillemets” … fin
    int n207 = 207;
// ligne 208 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 209 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[210] = 630; // € “guillemets” … fin
    int n211 = 211;
// ligne 212 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 213 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[214] = 642; // € “guillemets” … fin
    int n215 = 215;
// ligne 216 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
// ligne 217 : café crème, à l'œuvre, déjà élevé, garçon (Latin-1)
    prix[218] = 654; // € “guillemets” … fin
    int n219 = 219;
// ligne 220 : cafÃ© crÃ¨me, Ã  l'Å“uvre, dÃ©jÃ  Ã©levÃ©, garÃ§on (UTF-8)
