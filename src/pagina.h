// The program's own main, which the web page's main runs under this name.
#ifndef NOMI_PAGINA_H
#define NOMI_PAGINA_H

int nomi_main();

#endif
