// The list of names: one global chain of nodes, always in ascending byte order.
#ifndef NOMI_LISTA_H
#define NOMI_LISTA_H

#include <string>

// One name of the list, in a node of its own.
struct Nodo {
    std::string nome;      // the name, byte for byte as it was read
    Nodo* succ = nullptr;  // the next node; null in the last one
};

// The first node of the list; null when the list is empty.
extern Nodo* testa;

// Each operation does its own prompting, reading and reporting on the console.
void Inizializza();
bool ListaVuota();
void Inserisci();
void Visualizza();
void Elimina();
void SvuotaLista();

#endif
