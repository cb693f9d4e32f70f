/* Sorting and searching with the library's qsort and bsearch. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "newlib_test.h"

/* Sorts integers, strings and records with qsort, checks the integer and record order, and
   searches the integers with bsearch. The search uses the same comparator as the sort, which it
   needs to find its way. Each record keeps its original index in order, which breaks ties between
   equal keys because qsort need not be stable. */
struct record
{
  int key;
  int order;
};

static int compare_int(const void *a, const void *b)
{
  const int x = *(const int *)a, y = *(const int *)b;
  /* Two comparisons give -1, 0 or 1 without the overflow that subtracting distant ints could
     cause. */
  return (x > y) - (x < y);
}

/* The elements are themselves pointers, so qsort passes the address of each one and a single
   dereference yields the string. */
static int compare_text(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

static int compare_record(const void *a, const void *b)
{
  const struct record *x = a, *y = b;
  /* Keys are 0 to 16 and indices 0 to 499, so these subtractions cannot overflow. */
  if (x->key != y->key)
    return x->key - y->key;
  return x->order - y->order;
}

int main(void)
{
  static int values[3000];
  uint32_t state = 1;
  for (int i = 0; i < 3000; ++i)
    values[i] = (int)(test_random(&state) % 100000) - 50000;
  qsort(values, 3000, sizeof values[0], compare_int);
  unsigned sorted = 1, sum = 0;
  for (int i = 1; i < 3000; ++i)
    sorted &= values[i - 1] <= values[i];
  /* Multiplying at each step makes the hash depend on position as well as on the values. */
  for (int i = 0; i < 3000; ++i)
    sum = sum * 31 + (unsigned)values[i];
  printf("ints sorted %u first %d last %d hash %08x\n", sorted, values[0], values[2999], sum);
  const int wanted = values[1234];
  /* With duplicates bsearch may return any equal element, so the value is checked and not the
     index. */
  const int *found = bsearch(&wanted, values, 3000, sizeof values[0], compare_int);
  printf("bsearch %d found %d\n", wanted, found && *found == wanted);
  /* The values end at 49999 at most, so this search must return null. */
  const int missing = 50001;
  printf("bsearch missing %d\n", bsearch(&missing, values, 3000, sizeof values[0], compare_int) != 0);

  static const char *words[] = {"pear", "apple", "fig", "banana", "cherry", "date", "elderberry", "grape", "kiwi",
                                "apricot", "lemon", "lime", "mango", "Zucchini", "avocado"};
  const size_t count = sizeof words / sizeof words[0];
  /* strcmp orders by character code, so "Zucchini" comes before the lower-case words. */
  qsort(words, count, sizeof words[0], compare_text);
  for (size_t i = 0; i < count; ++i)
    printf("%s%c", words[i], i + 1 < count ? ' ' : '\n');

  static struct record records[500];
  for (int i = 0; i < 500; ++i) {
    /* 500 records share 17 keys, so ties are certain and the second comparison is used. */
    records[i].key = (int)(test_random(&state) % 17);
    records[i].order = i;
  }
  qsort(records, 500, sizeof records[0], compare_record);
  unsigned ok = 1;
  /* Neighbours must rise strictly, by key or, for equal keys, by original index. */
  for (int i = 1; i < 500; ++i)
    ok &= records[i - 1].key < records[i].key ||
          (records[i - 1].key == records[i].key && records[i - 1].order < records[i].order);
  printf("records ordered %u first %d/%d last %d/%d\n", ok, records[0].key, records[0].order, records[499].key,
         records[499].order);
  return 0;
}
