/* Globals whose listings show the edge cases of the listing: a structure
   that points at itself, anonymous unions, character arrays, typedef
   names, two function symbols at one address, null and array pointers,
   and a data object that only the symbol table describes. */
typedef struct
{
  int a;
  char b;
} pair_t;

struct holder
{
  int kind;
  union
  {
    int i;
    float f;
  };
  char text[9];
  pair_t pair;
};

struct chain
{
  int v;
  struct chain *self;
};

int twice(int x)
{
  return 2 * x;
}
int twice_alias(int x) __attribute__((alias("twice")));

int (*g_fn)(int) = twice;
struct holder g_holder = {1, {.i = 7}, "abcdefgh", {3, 'x'}};
struct chain g_chain = {5, &g_chain};
char *g_null = 0;
int g_numbers[3] = {10, 20, 30};
int *g_numbers_ptr = g_numbers;
int g_grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
char g_chars[300] = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
pair_t g_pair = {1, 'y'};
pair_t *g_pair_ptr = &g_pair;
static short s_hidden = -11; /* declared: s_hidden */

/* Eight bytes that only the symbol table describes. */
__asm__(".data\n.global raw_words\n.type raw_words, %object\n.size raw_words, 8\n.align 2\n"
        "raw_words: .word 0x11111111, 0x22222222\n.text\n");

volatile int rig_sink;

int rig_main(void)
{
  rig_sink = g_fn(g_holder.kind) + g_chain.self->v + (g_null != 0) + g_numbers_ptr[1] + g_grid[1][1];
  rig_sink += g_chars[0] + g_pair_ptr->a + s_hidden; /* code: sum */
  return rig_sink;
}
