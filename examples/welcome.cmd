14 1 Willkommen - Bienvenue
0 /FGC=11
0 /FGC=15
0 /FGC=11
7 /FGC=7 /HOT=1 /MIS=MENö DU JOUR
5 /SEC=10 /FGC=7 /HOT=2 /MIS=CAFê
1 /FGC=7 /HOT=Q
