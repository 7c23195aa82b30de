/**** Bloc 1 ****************************************************/
    int valeur2 = calcul(2, x) + 14;   // commentaire de la ligne 2
    int valeur3 = calcul(3, x) + 21;   // commentaire de la ligne 3
    int valeur4 = calcul(4, x) + 28;   // commentaire de la ligne 4
    int valeur5 = calcul(5, x) + 35;   // commentaire de la ligne 5
    int valeur6 = calcul(6, x) + 42;   // commentaire de la ligne 6
    int valeur7 = calcul(7, x) + 49;   // commentaire de la ligne 7
    int valeur8 = calcul(8, x) + 56;   // commentaire de la ligne 8

    int valeur10 = calcul(10, x) + 70;   // commentaire de la ligne 10
    int valeur11 = calcul(11, x) + 77;   // commentaire de la ligne 11
    int valeur12 = calcul(12, x) + 84;   // commentaire de la ligne 12
    int valeur13 = calcul(13, x) + 91;   // commentaire de la ligne 13
    int valeur14 = calcul(14, x) + 98;   // commentaire de la ligne 14
    int valeur15 = calcul(15, x) + 105;   // commentaire de la ligne 15
    int valeur16 = calcul(16, x) + 112;   // commentaire de la ligne 16
    int valeur17 = calcul(17, x) + 119;   // commentaire de la ligne 17

    int valeur19 = calcul(19, x) + 133;   // commentaire de la ligne 19
    int valeur20 = calcul(20, x) + 140;   // commentaire de la ligne 20
    int valeur21 = calcul(21, x) + 147;   // commentaire de la ligne 21
    int valeur22 = calcul(22, x) + 154;   // commentaire de la ligne 22
    int valeur23 = calcul(23, x) + 161;   // commentaire de la ligne 23
    int valeur24 = calcul(24, x) + 168;   // commentaire de la ligne 24
    int valeur25 = calcul(25, x) + 175;   // commentaire de la ligne 25
    int valeur26 = calcul(26, x) + 182;   // commentaire de la ligne 26

    int valeur28 = calcul(28, x) + 196;   // commentaire de la ligne 28
    int valeur29 = calcul(29, x) + 203;   // commentaire de la ligne 29
    int valeur30 = calcul(30, x) + 210;   // commentaire de la ligne 30
    int valeur31 = calcul(31, x) + 217;   // commentaire de la ligne 31
    int valeur32 = calcul(32, x) + 224;   // commentaire de la ligne 32
    int valeur33 = calcul(33, x) + 231;   // commentaire de la ligne 33
    int valeur34 = calcul(34, x) + 238;   // commentaire de la ligne 34
    int valeur35 = calcul(35, x) + 245;   // commentaire de la ligne 35

    int valeur37 = calcul(37, x) + 259;   // commentaire de la ligne 37
    int valeur38 = calcul(38, x) + 266;   // commentaire de la ligne 38
    int valeur39 = calcul(39, x) + 273;   // commentaire de la ligne 39
    int valeur40 = calcul(40, x) + 280;   // commentaire de la ligne 40
/**** Bloc 41 ****************************************************/
    int valeur42 = calcul(42, x) + 294;   // commentaire de la ligne 42
    int valeur43 = calcul(43, x) + 301;   // commentaire de la ligne 43
    int valeur44 = calcul(44, x) + 308;   // commentaire de la ligne 44

    int valeur46 = calcul(46, x) + 322;   // commentaire de la ligne 46
    int valeur47 = calcul(47, x) + 329;   // commentaire de la ligne 47
    int valeur48 = calcul(48, x) + 336;   // commentaire de la ligne 48
    int valeur49 = calcul(49, x) + 343;   // commentaire de la ligne 49
    int valeur50 = calcul(50, x) + 350;   // commentaire de la ligne 50
    int valeur51 = calcul(51, x) + 357;   // commentaire de la ligne 51
    int valeur52 = calcul(52, x) + 364;   // commentaire de la ligne 52
    int valeur53 = calcul(53, x) + 371;   // commentaire de la ligne 53

    int valeur55 = calcul(55, x) + 385;   // commentaire de la ligne 55
    int valeur56 = calcul(56, x) + 392;   // commentaire de la ligne 56
    int valeur57 = calcul(57, x) + 399;   // commentaire de la ligne 57
    int valeur58 = calcul(58, x) + 406;   // commentaire de la ligne 58
    int valeur59 = calcul(59, x) + 413;   // commentaire de la ligne 59
    int valeur60 = calcul(60, x) + 420;   // commentaire de la ligne 60
    int valeur61 = calcul(61, x) + 427;   // commentaire de la ligne 61
    int valeur62 = calcul(62, x) + 434;   // commentaire de la ligne 62

    int valeur64 = calcul(64, x) + 448;   // commentaire de la ligne 64
    int valeur65 = calcul(65, x) + 455;   // commentaire de la ligne 65
    int valeur66 = calcul(66, x) + 462;   // commentaire de la ligne 66
    int valeur67 = calcul(67, x) + 469;   // commentaire de la ligne 67
    int valeur68 = calcul(68, x) + 476;   // commentaire de la ligne 68
    int valeur69 = calcul(69, x) + 483;   // commentaire de la ligne 69
    int valeur70 = calcul(70, x) + 490;   // commentaire de la ligne 70
    int valeur71 = calcul(71, x) + 497;   // commentaire de la ligne 71

    int valeur73 = calcul(73, x) + 511;   // commentaire de la ligne 73
    int valeur74 = calcul(74, x) + 518;   // commentaire de la ligne 74
    int valeur75 = calcul(75, x) + 525;   // commentaire de la ligne 75
    int valeur76 = calcul(76, x) + 532;   // commentaire de la ligne 76
    int valeur77 = calcul(77, x) + 539;   // commentaire de la ligne 77
    int valeur78 = calcul(78, x) + 546;   // commentaire de la ligne 78
    int valeur79 = calcul(79, x) + 553;   // commentaire de la ligne 79
    int valeur80 = calcul(80, x) + 560;   // commentaire de la ligne 80
/**** Bloc 81 ****************************************************/
    int valeur82 = calcul(82, x) + 574;   // commentaire de la ligne 82
    int valeur83 = calcul(83, x) + 581;   // commentaire de la ligne 83
    int valeur84 = calcul(84, x) + 588;   // commentaire de la ligne 84
    int valeur85 = calcul(85, x) + 595;   // commentaire de la ligne 85
    int valeur86 = calcul(86, x) + 602;   // commentaire de la ligne 86
    int valeur87 = calcul(87, x) + 609;   // commentaire de la ligne 87
    int valeur88 = calcul(88, x) + 616;   // commentaire de la ligne 88
    int valeur89 = calcul(89, x) + 623;   // commentaire de la ligne 89

    int valeur91 = calcul(91, x) + 637;   // commentaire de la ligne 91
    int valeur92 = calcul(92, x) + 644;   // commentaire de la ligne 92
    int valeur93 = calcul(93, x) + 651;   // commentaire de la ligne 93
    int valeur94 = calcul(94, x) + 658;   // commentaire de la ligne 94
    int valeur95 = calcul(95, x) + 665;   // commentaire de la ligne 95
    int valeur96 = calcul(96, x) + 672;   // commentaire de la ligne 96
    int valeur97 = calcul(97, x) + 679;   // commentaire de la ligne 97
    int valeur98 = calcul(98, x) + 686;   // commentaire de la ligne 98

    int valeur100 = calcul(100, x) + 700;   // commentaire de la ligne 100
    int valeur101 = calcul(101, x) + 707;   // commentaire de la ligne 101
    int valeur102 = calcul(102, x) + 714;   // commentaire de la ligne 102
    int valeur103 = calcul(103, x) + 721;   // commentaire de la ligne 103
    int valeur104 = calcul(104, x) + 728;   // commentaire de la ligne 104
    int valeur105 = calcul(105, x) + 735;   // commentaire de la ligne 105
    int valeur106 = calcul(106, x) + 742;   // commentaire de la ligne 106
    int valeur107 = calcul(107, x) + 749;   // commentaire de la ligne 107

    int valeur109 = calcul(109, x) + 763;   // commentaire de la ligne 109
    int valeur110 = calcul(110, x) + 770;   // commentaire de la ligne 110
    int valeur111 = calcul(111, x) + 777;   // commentaire de la ligne 111
    int valeur112 = calcul(112, x) + 784;   // commentaire de la ligne 112
    int valeur113 = calcul(113, x) + 791;   // commentaire de la ligne 113
    int valeur114 = calcul(114, x) + 798;   // commentaire de la ligne 114
    int valeur115 = calcul(115, x) + 805;   // commentaire de la ligne 115
    int valeur116 = calcul(116, x) + 812;   // commentaire de la ligne 116

    int valeur118 = calcul(118, x) + 826;   // commentaire de la ligne 118
    int valeur119 = calcul(119, x) + 833;   // commentaire de la ligne 119
    int valeur120 = calcul(120, x) + 840;   // commentaire de la ligne 120
/**** Bloc 121 ****************************************************/
    int valeur122 = calcul(122, x) + 854;   // commentaire de la ligne 122
    int valeur123 = calcul(123, x) + 861;   // commentaire de la ligne 123
    int valeur124 = calcul(124, x) + 868;   // commentaire de la ligne 124
    int valeur125 = calcul(125, x) + 875;   // commentaire de la ligne 125

    int valeur127 = calcul(127, x) + 889;   // commentaire de la ligne 127
    int valeur128 = calcul(128, x) + 896;   // commentaire de la ligne 128
    int valeur129 = calcul(129, x) + 903;   // commentaire de la ligne 129
    int valeur130 = calcul(130, x) + 910;   // commentaire de la ligne 130
