/* Preprocessor macros that the debugger expands in expressions of a
   program built with -g3, and a structure with a reserved member. */
#define BUFFER_SIZE 48
#define SCALED_LEVEL (level * 3 + 1)
#define EMPTY_MACRO
#define LEVEL_ALIAS level

struct registers
{
  int control;
  int reserved_0;
  int status;
  int RESERVED1[2];
  int data;
};

volatile int level = 9;
struct registers device = {1, 2, 3, {4, 5}, 6};
unsigned char buffer[BUFFER_SIZE];

int main(void)
{
  level += 2;
  buffer[BUFFER_SIZE - 1] = (unsigned char)SCALED_LEVEL;
  device.data = EMPTY_MACRO LEVEL_ALIAS + BUFFER_SIZE; /* stop: macros */
  for (;;)
    ;
}
