// What the web page alone is shown of the program: the list as it holds it.
#ifndef NOMI_PAGINA_H
#define NOMI_PAGINA_H

// Hands the page the list as it stands, from testa down the succ links, for
// it to draw; it changes nothing.
void MostraLista();

// The program's own main, which the page's main runs.
int nomi_main();

#endif
