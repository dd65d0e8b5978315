/* Loaded into the compilers and the linker while the project builds (cmake/Qz.cmake).
 *
 * A compile takes a few hundred MB of fresh memory, and on a virtual machine each 4 KB page
 * it first touches costs a trip through the hypervisor: a fifth of a build's time can go to
 * page faults and the TLB misses that follow. GCC takes its heap in 2 MB blocks with mmap;
 * this library places each large private anonymous mapping on a 2 MB boundary and asks the
 * kernel for transparent huge pages there (madvise), so that one fault maps 2 MB. The
 * compiler's output does not change. Where the kernel gives no huge pages the advice is
 * ignored and the mapping is an ordinary one.
 *
 * glibc's own allocator is not reached this way (it calls the system directly); the build
 * sets its tunable glibc.malloc.hugetlb=1 for that. */
#define _GNU_SOURCE
#include <stdint.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#define QZ_HUGE_PAGE ((size_t)2 << 20)

static void *system_mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
  return (void *)syscall(SYS_mmap, addr, length, prot, flags, fd, offset);
}

void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
  const int plain = MAP_PRIVATE | MAP_ANONYMOUS;
  const int special = MAP_SHARED | MAP_FIXED | MAP_FIXED_NOREPLACE | MAP_GROWSDOWN | MAP_HUGETLB | MAP_32BIT |
                      MAP_STACK;
  if (addr != NULL || (flags & plain) != plain || (flags & special) != 0 || length < QZ_HUGE_PAGE ||
      length > SIZE_MAX - QZ_HUGE_PAGE) {
    return system_mmap(addr, length, prot, flags, fd, offset);
  }
  /* Map one huge page more than asked, then give back the ends outside the aligned range. */
  char *block = system_mmap(NULL, length + QZ_HUGE_PAGE, prot, flags, fd, offset);
  if (block == MAP_FAILED) {
    return block;
  }
  uintptr_t start = ((uintptr_t)block + QZ_HUGE_PAGE - 1) & ~(uintptr_t)(QZ_HUGE_PAGE - 1);
  size_t head = start - (uintptr_t)block;
  size_t tail = QZ_HUGE_PAGE - head;
  if (head != 0) {
    syscall(SYS_munmap, block, head);
  }
  if (tail != 0) {
    syscall(SYS_munmap, (char *)start + length, tail);
  }
  syscall(SYS_madvise, (void *)start, length, MADV_HUGEPAGE);
  return (void *)start;
}

void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));
