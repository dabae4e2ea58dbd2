/*
 * Wraps one pthread mutex; each enter or successful tryEnter needs its own exit on the same
 * thread.
 */
#include "criticalsection.h"

CriticalSection::CriticalSection()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection()
{
    // No thread may still hold the lock here: destroying a locked mutex is undefined.
    pthread_mutex_destroy(&mutex);
}

void CriticalSection::enter()
{
    pthread_mutex_lock(&mutex);
}

bool CriticalSection::tryEnter()
{
    // Zero also when the owner asks again; EBUSY while another thread holds it.
    return pthread_mutex_trylock(&mutex) == 0;
}

void CriticalSection::exit()
{
    pthread_mutex_unlock(&mutex);
}
