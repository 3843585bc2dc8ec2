export const moduleLoaded = 'probe module';
