/* Ausgabe der Größe */
int groesse = 3;
